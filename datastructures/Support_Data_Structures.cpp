/*
 * Implements the comparison of values of mixed kind and the record writer and reader. A value is
 * written as kind, real, string length and bytes. The reader checks every length against the bytes
 * left and latches the first failure in ok_. OpenRecord removes the hexadecimal layer and checks
 * the kind code before handing the reader on.
 */
#include "datastructures/Support_Data_Structures.h"

namespace bk {

// At least one of the two is a string.
int CompareStrings(const RValue& a, const RValue& b) {
  // A real sorts before any string, so a real a gives -1 without b being looked at.
  if (a.IsReal()) return -1;
  if (b.IsReal()) return 1;
  const int c = a.String().compare(b.String());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void CDSWriter::Value(const RValue& v) {
  Integer(v.Kind());
  Real(v.Real());
  const std::string_view s = v.String();
  Integer(int32_t(s.size()));
  // The string part is written for every value, reals included, so each value costs at least
  // kDSMinValueBytes.
  stream_.WriteBytes(s.data(), s.size());
}

bool CDSReader::Has(size_t n) {
  if (ok_ && n <= Remaining()) return true;
  ok_ = false;
  return false;
}

int32_t CDSReader::Integer() {
  return Has(4) ? stream_.ReadInteger() : 0;
}

double CDSReader::Real() {
  return Has(8) ? stream_.ReadReal() : 0.0;
}

RValue CDSReader::Value() {
  const int32_t kind = Integer();
  const double real = Real();
  const int32_t length = Integer();
  // The length is checked against the remaining bytes before the view over them is made.
  if (!ok_ || length < 0 || size_t(length) > Remaining() ||
      (kind != kValueReal && kind != kValueString)) {
    ok_ = false;
    return RValue();
  }
  const std::string_view bytes(reinterpret_cast<const char*>(stream_.Data() + stream_.Position()),
                               size_t(length));
  stream_.Skip(size_t(length));
  return kind == kValueReal ? RValue(real) : RValue(bytes);
}

int32_t CDSReader::Count(size_t item_bytes) {
  const int32_t count = Integer();
  // Dividing instead of multiplying avoids overflow. For example, with 100 bytes left and 16 bytes
  // an item, at most 6 items are allowed. An item_bytes of 0 skips this bound.
  if (!ok_ || count < 0 || (item_bytes && size_t(count) > Remaining() / item_bytes)) {
    ok_ = false;
    return 0;
  }
  return count;
}

std::optional<CDSReader> OpenRecord(std::string_view text, int32_t code) {
  CStream bytes;
  if (!HexToStreamStrict(bytes, text)) return std::nullopt;
  CDSReader reader(std::move(bytes));
  // Testing ok() as well rejects a text too short to hold the code, since Integer then gives 0.
  if (reader.Integer() != code || !reader.ok()) return std::nullopt;
  return reader;
}

}  // namespace bk
