// What every data structure kind shares: the comparison of two values under the settable
// precision, the id table of a kind (lowest free id reused), and the pieces of the text
// form: the record writer, a bounded record reader that never throws, and the strict
// hexadecimal rendering of a record (an odd length or a character that is not a
// hexadecimal digit of either case makes a text unreadable).
//
// Comparison: two reals are equal when they differ by at most the precision (with a
// precision of 0, by at most 1e-12 of the smaller magnitude), strings compare byte-wise,
// and every real is smaller than every string. For a fixed b the result is monotone in a
// along the exact order (reals by value, then strings), which the faster structures rely on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "script/Variable_Class.h"
#include "support/Support_Id_Table.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr double kDefaultPrecision = 1e-8;
// The relative tolerance that applies when the precision is 0.
constexpr double kRelativePrecision = 1e-12;

// -1, 0 or 1.
inline int CompareReals(double x, double y, double precision) {
  if (x == y) return 0;
  const double d = x > y ? x - y : y - x;
  if (d <= precision) return 0;
  if (precision <= 0) {
    const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    if (d <= kRelativePrecision * (ax < ay ? ax : ay)) return 0;
  }
  return x < y ? -1 : 1;
}
int CompareStrings(const RValue& a, const RValue& b);
inline int CompareValues(const RValue& a, const RValue& b, double precision) {
  if (a.IsReal() && b.IsReal()) return CompareReals(a.RawReal(), b.RawReal(), precision);
  return CompareStrings(a, b);
}

// The exact order behind the comparison: reals by value, then strings byte-wise. NaN is
// not ordered; callers that need a total order treat it apart.
inline bool ExactlyLess(const RValue& a, const RValue& b) {
  if (a.IsReal()) return !b.IsReal() || a.RawReal() < b.RawReal();
  return !b.IsReal() && a.String() < b.String();
}
inline bool IsNaNValue(const RValue& v) {
  return v.IsReal() && v.RawReal() != v.RawReal();
}

// The structures of one kind, addressed by id: the lowest free id is reused.
template <class T>
class CDS_Table {
 public:
  int32_t Create(std::unique_ptr<T> item) { return table_.Add(std::move(item)); }
  T* Get(int32_t id) const { return table_.Exists(id) ? table_.SlotOf(id)->get() : nullptr; }
  void Destroy(int32_t id) { table_.Remove(id); }
  void Clear() { table_.Clear(); }

 private:
  TIdTable<T, std::unique_ptr<T>> table_;
};

// Kind codes, the first integer of each text form.
enum : int32_t {
  kDSStackCode = 101,
  kDSQueueCode = 201,
  kDSListCode = 301,
  kDSMapCode = 401,
  kDSPriorityCode = 501,
  kDSGridCode = 601
};
// The smallest encoded value: kind, real and an empty string's length.
constexpr size_t kDSMinValueBytes = 16;

// Builds a record: little-endian int32, double and values.
class CDSWriter {
 public:
  void Integer(int32_t v) { stream_.WriteInteger(v); }
  void Real(double v) { stream_.WriteReal(v); }
  void Value(const RValue& v);
  // Two upper-case hexadecimal digits a byte.
  std::string Hex() const { return StreamToHex(stream_); }

 private:
  CStream stream_;
};

// Reads a record. Every read checks the bounds; after the first failure ok() is false and
// every further read gives 0, so a reader checks ok() once at the end.
class CDSReader {
 public:
  explicit CDSReader(CStream stream) : stream_(std::move(stream)) {}
  int32_t Integer();
  double Real();
  // Kind 0 is a real (its string part is skipped), kind 1 a string; any other kind fails.
  RValue Value();
  // A count of items of at least item_bytes each that the rest of the record can hold;
  // a negative or too large count fails and gives 0.
  int32_t Count(size_t item_bytes);
  bool ok() const { return ok_; }
  size_t Remaining() const { return stream_.Remaining(); }

 private:
  // Whether n more bytes can be read; fails the reader when not.
  bool Has(size_t n);
  CStream stream_;
  bool ok_ = true;
};

// A reader positioned after the kind code, or nothing when the text is not hexadecimal or
// its first integer is not the code.
std::optional<CDSReader> OpenRecord(std::string_view text, int32_t code);

}  // namespace bk
