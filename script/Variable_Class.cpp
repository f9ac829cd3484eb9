/*
 * Supplies the out-of-line parts of the script value and the variable store: slow rounding, string
 * allocation and appending, element creation and stream serialisation. A string value points to an
 * RStringRep whose refs count the values sharing it, and Append writes in place only for a sole
 * owner. A store keeps variables in first-assignment order, each holding its plain value and rows
 * of array cells addressed by the combined index.
 */
#include "script/Variable_Class.h"

#include <cmath>
#include <new>

#include "support/Support_Stream.h"

namespace bk {

int64_t RoundRealSlow(double value) {
  if (std::isnan(value)) return 0;
  double r = std::nearbyint(value);  // the default rounding mode: nearest, halves to even
  // 9.2233720368547758e18 is 2^63, the first value an int64_t cannot hold, so results at or beyond
  // it saturate instead of overflowing the conversion.
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  if (r <= -9.2233720368547758e18) return INT64_MIN;
  return int64_t(r);
}

int32_t TruncInt32(double value) {
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return int32_t(t);
}

RStringRep* RStringRep::Make(const char* bytes, size_t length, size_t capacity) {
  if (capacity < length) capacity = length;
  // Length and capacity are stored in 32 bits, so larger requests fail as an allocation failure.
  // The block holds the header, capacity bytes and one terminating zero.
  if (capacity > 0xFFFFFFF0u) throw std::bad_alloc();
  void* mem = ::operator new(offsetof(RStringRep, data) + capacity + 1);
  auto* rep = static_cast<RStringRep*>(mem);
  rep->refs = 1;
  rep->length = uint32_t(length);
  rep->capacity = uint32_t(capacity);
  if (length) std::memcpy(rep->data, bytes, length);
  rep->data[length] = 0;
  return rep;
}

void RValue::Append(std::string_view text) {
  // A real value becomes the appended text alone, and its number is dropped.
  if (!kind_) {
    SetString(text);
    return;
  }
  if (text.empty()) return;
  size_t old_len = str_ ? str_->length : 0;
  size_t need = old_len + text.size();
  // An empty string has a null rep, so it always takes the copying path below.
  if (str_ && str_->refs == 1 && need <= str_->capacity) {
    std::memcpy(str_->data + old_len, text.data(), text.size());
    str_->length = uint32_t(need);
    str_->data[need] = 0;
    return;
  }
  // Growth is half again: a need of 10 gets 16 bytes and a need of 40 gets 60. The old bytes are
  // copied before Release, which may free them.
  size_t cap = need < 16 ? 16 : need + need / 2;
  RStringRep* rep = RStringRep::Make(str_ ? str_->data : "", old_len, cap);
  std::memcpy(rep->data + old_len, text.data(), text.size());
  rep->length = uint32_t(need);
  rep->data[need] = 0;
  Release();
  str_ = rep;
}

bool RValue::ExactlyEquals(const RValue& o) const {
  // The real 0 and the empty string are unequal here because their kinds differ.
  if (kind_ != o.kind_) return false;
  if (!kind_) return real_ == o.real_;
  return String() == o.String();
}

RVariable& CVariableList::Ensure(int32_t id, int32_t& hint) {
  int32_t i = FindHint(id, hint);
  if (i < 0) {
    vars_.push_back(RVariable{id, RValue(), {}});
    i = int32_t(vars_.size()) - 1;
    hint = i;
  }
  return vars_[size_t(i)];
}

const RValue* CVariableList::Lookup(int32_t id, int32_t index, int32_t& hint) const {
  int32_t i = FindHint(id, hint);
  if (i < 0) return nullptr;
  return ElementOf(vars_[size_t(i)], index);
}

bool CVariableList::GetHint(int32_t id, int32_t index, RValue& out, int32_t& hint) const {
  const RValue* p = Lookup(id, index, hint);
  if (!p) return false;
  out = *p;
  return true;
}

RValue* CVariableList::Slot(int32_t id, int32_t index, int32_t& hint) {
  return CreateElement(Ensure(id, hint), index);
}

RValue* CreateElement(RVariable& v, int32_t index) {
  if (index == 0) return &v.value;
  // Index 96007 gives row 3, column 7. Index 5 gives row 0, column 5 and creates cells 0..5 of row
  // 0, whose cell 0 is never addressed because index 0 is the plain value.
  uint32_t row = uint32_t(index) / kArrayDimension, col = uint32_t(index) % kArrayDimension;
  if (row >= v.rows.size()) v.rows.resize(row + 1);
  auto& r = v.rows[row];
  if (col >= r.size()) r.resize(col + 1);
  return &r[col];
}

void WriteValue(CStream& stream, const RValue& value) {
  // Both parts are written for every value, so a string also writes a real 0 and a real also
  // writes an empty string.
  stream.WriteInteger(value.Kind());
  stream.WriteReal(value.Real());
  stream.WriteString(value.String());
}

RValue ReadValue(CStream& stream) {
  int32_t kind = stream.ReadInteger();
  double real = stream.ReadReal();
  std::string text = stream.ReadString();
  // Any kind other than the string kind reads back as a real.
  if (kind == kValueString) return RValue(std::string_view(text));
  return RValue(real);
}

void CVariableList::Write(CStream& stream) const {
  stream.WriteInteger(kVersion);
  stream.WriteInteger(int32_t(vars_.size()));
  for (const RVariable& v : vars_) {
    stream.WriteInteger(v.id);
    WriteValue(stream, v.value);
    stream.WriteInteger(int32_t(v.rows.size()));
    for (const auto& row : v.rows) {
      stream.WriteInteger(int32_t(row.size()));
      for (const RValue& cell : row) WriteValue(stream, cell);
    }
  }
}

bool CVariableList::Read(CStream& stream) {
  vars_.clear();
  // The store was cleared above, so a version mismatch leaves it empty.
  if (stream.ReadInteger() != kVersion) return false;
  int32_t count = stream.ReadCount(20);
  vars_.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    RVariable v;
    v.id = stream.ReadInteger();
    v.value = ReadValue(stream);
    int32_t rows = stream.ReadCount(4);
    v.rows.resize(size_t(rows));
    for (auto& row : v.rows) {
      int32_t cells = stream.ReadCount(16);
      row.reserve(size_t(cells));
      for (int32_t c = 0; c < cells; ++c) row.push_back(ReadValue(stream));
    }
    vars_.push_back(std::move(v));
  }
  return true;
}

}  // namespace bk
