#include "datastructures/Support_Data_Structures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bk {

// At least one of the two is a string.
int CompareStrings(const RValue& a, const RValue& b) {
  if (a.IsReal()) return -1;
  if (b.IsReal()) return 1;
  const int c = a.String().compare(b.String());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void CDSWriter::Integer(int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(u >> (8 * i)));
}

void CDSWriter::Real(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) bytes_.push_back(uint8_t(u >> (8 * i)));
}

void CDSWriter::Value(const RValue& v) {
  Integer(v.Kind());
  Real(v.Real());
  const std::string_view s = v.String();
  Integer(int32_t(s.size()));
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

std::string CDSWriter::Hex() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(bytes_.size() * 2, '0');
  for (size_t i = 0; i < bytes_.size(); ++i) {
    text[2 * i] = kDigits[bytes_[i] >> 4];
    text[2 * i + 1] = kDigits[bytes_[i] & 15];
  }
  return text;
}

bool CDSReader::Take(void* out, size_t n) {
  if (!ok_ || n > Remaining()) {
    ok_ = false;
    std::memset(out, 0, n);
    return false;
  }
  std::memcpy(out, bytes_.data() + pos_, n);
  pos_ += n;
  return true;
}

int32_t CDSReader::Integer() {
  uint8_t b[4];
  Take(b, 4);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                 uint32_t(b[3]) << 24);
}

double CDSReader::Real() {
  uint8_t b[8];
  Take(b, 8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

RValue CDSReader::Value() {
  const int32_t kind = Integer();
  const double real = Real();
  const int32_t length = Integer();
  if (!ok_ || length < 0 || size_t(length) > Remaining() ||
      (kind != kValueReal && kind != kValueString)) {
    ok_ = false;
    return RValue();
  }
  const std::string_view bytes(reinterpret_cast<const char*>(bytes_.data() + pos_), size_t(length));
  pos_ += size_t(length);
  return kind == kValueReal ? RValue(real) : RValue(bytes);
}

int32_t CDSReader::Count(size_t item_bytes) {
  const int32_t count = Integer();
  if (!ok_ || count < 0 || (item_bytes && size_t(count) > Remaining() / item_bytes)) {
    ok_ = false;
    return 0;
  }
  return count;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::optional<std::vector<uint8_t>> DecodeHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = uint8_t(hi << 4 | lo);
  }
  return bytes;
}

std::optional<CDSReader> OpenRecord(std::string_view text, int32_t code) {
  std::optional<std::vector<uint8_t>> bytes = DecodeHex(text);
  if (!bytes) return std::nullopt;
  CDSReader reader(std::move(*bytes));
  if (reader.Integer() != code || !reader.ok()) return std::nullopt;
  return reader;
}

}  // namespace bk
