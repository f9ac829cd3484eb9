// The one script value (RValue), its reference-counted byte string, and the variable store
// (CVariableList) with one- and two-dimensional arrays and its serialised form (version 440).
// The value is 16 bytes: a kind tag and a union of a double and a string pointer. The real
// part of a string value reads as 0 and the string part of a real value reads as empty.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bk {

class CStream;

// Rounds to the nearest integer, halves to even; NaN gives 0 and the result saturates.
// Values in range, the common case, round without the library call: by the processor's
// conversion in its default rounding (nearest, halves to even) where it has one, else by
// adding and taking away 1.5 * 2^52, which leaves a whole number rounded the same way.
int64_t RoundRealSlow(double value);
inline int64_t RoundReal(double value) {
#if defined(__SSE2__) && defined(__x86_64__)
  if (value > -9223372036854775808.0 && value < 9223372036854775808.0)
    return _mm_cvtsd_si64(_mm_set_sd(value));
#else
  if (value > -2251799813685248.0 && value < 2251799813685248.0)
    return int64_t((value + 6755399441055744.0) - 6755399441055744.0);
#endif
  return RoundRealSlow(value);
}
inline int32_t RoundInt32(double value) {
#if defined(__SSE2__)
  if (value > -2147483648.5 && value < 2147483647.5) return _mm_cvtsd_si32(_mm_set_sd(value));
#endif
  int64_t r = RoundReal(value);
  return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : int32_t(r);
}
// Truncation toward zero, saturating to 32 bits (NaN gives 0).
int32_t TruncInt32(double value);

// The shared, reference-counted bytes of a string value. Not for use outside RValue.
struct RStringRep {
  uint32_t refs;
  uint32_t length;
  uint32_t capacity;
  char data[1];
  static RStringRep* Make(const char* bytes, size_t length, size_t capacity);
};

enum : int32_t { kValueReal = 0, kValueString = 1 };

class RValue {
 public:
  RValue() : kind_(kValueReal), real_(0.0) {}
  RValue(double real) : kind_(kValueReal), real_(real) {}  // NOLINT: implicit by design
  RValue(std::string_view text) : kind_(kValueString), str_(Intern(text)) {}  // NOLINT
  RValue(const char* text) : RValue(std::string_view(text)) {}                // NOLINT
  RValue(const RValue& o) : kind_(o.kind_), bits_(o.bits_) {
    if (kind_ && str_) ++str_->refs;
  }
  RValue(RValue&& o) noexcept : kind_(o.kind_), bits_(o.bits_) {
    o.kind_ = kValueReal;
    o.real_ = 0;
  }
  ~RValue() {
    if (kind_) Release();
  }
  RValue& operator=(const RValue& o) {
    if (o.kind_ && o.str_) ++o.str_->refs;
    if (kind_) Release();
    kind_ = o.kind_;
    bits_ = o.bits_;
    return *this;
  }
  RValue& operator=(RValue&& o) noexcept {
    if (this != &o) {
      if (kind_) Release();
      kind_ = o.kind_;
      bits_ = o.bits_;
      o.kind_ = kValueReal;
      o.real_ = 0;
    }
    return *this;
  }

  int32_t Kind() const { return kind_; }
  bool IsReal() const { return kind_ == kValueReal; }
  bool IsString() const { return kind_ != kValueReal; }
  // The real part: the number, or 0 for a string.
  double Real() const { return kind_ == kValueReal ? real_ : 0.0; }
  // The real of a value known to be real.
  double RawReal() const { return real_; }
  // The string part: the text, or empty for a real.
  std::string_view String() const {
    return kind_ && str_ ? std::string_view(str_->data, str_->length) : std::string_view();
  }
  std::string ToStdString() const { return std::string(String()); }

  void SetReal(double real) {
    if (kind_) Release();
    kind_ = kValueReal;
    real_ = real;
  }
  // A truth value as the language gives it: the real 1 or 0.
  void SetBool(bool b) { SetReal(b ? 1 : 0); }
  void SetString(std::string_view text) {
    RStringRep* rep = Intern(text);
    if (kind_) Release();
    kind_ = kValueString;
    str_ = rep;
  }
  void Clear() { SetReal(0.0); }
  // Appends to a string value; the bytes are changed in place when no one else shares them.
  void Append(std::string_view text);
  // Exact equality as `switch` uses it: same kind and equal real or equal bytes.
  bool ExactlyEquals(const RValue& o) const;

 private:
  static RStringRep* Intern(std::string_view text) {
    return text.empty() ? nullptr : RStringRep::Make(text.data(), text.size(), text.size());
  }
  void Release() {
    if (str_ && --str_->refs == 0) ::operator delete(str_);
  }
  int32_t kind_;
  union {
    double real_;
    RStringRep* str_;
    uint64_t bits_;
  };
};

// Array encoding: a[i] has the combined index i, a[i,j] has i * 32000 + j.
constexpr int32_t kArrayDimension = 32000;

// One named variable of a store: the plain value (= element 0) and the rows of its array.
struct RVariable {
  int32_t id = 0;
  RValue value;
  std::vector<std::vector<RValue>> rows;
};

// The element of a variable for a combined index: null when outside the array; the
// creating form extends the rows with real 0 cells.
inline const RValue* ElementOf(const RVariable& v, int32_t index) {
  if (index == 0) return &v.value;
  const uint32_t row = uint32_t(index) / kArrayDimension, col = uint32_t(index) % kArrayDimension;
  if (row >= v.rows.size() || col >= v.rows[row].size()) return nullptr;
  return &v.rows[row][col];
}
RValue* CreateElement(RVariable& v, int32_t index);

// A store of variables in order of first assignment. Lookups search from the newest
// variable backwards; the *Hint forms take a remembered position that is tried first
// (an id is never in a store twice, so a position that holds the id is the answer).
class CVariableList {
 public:
  static constexpr int32_t kVersion = 440;

  void Clear() { vars_.clear(); }
  void Assign(const CVariableList& other) { vars_ = other.vars_; }
  int32_t Count() const { return int32_t(vars_.size()); }
  const RVariable& At(int32_t i) const { return vars_[size_t(i)]; }

  // Position of the id, or -1.
  int32_t Find(int32_t id) const {
    for (int32_t i = int32_t(vars_.size()) - 1; i >= 0; --i)
      if (vars_[size_t(i)].id == id) return i;
    return -1;
  }
  int32_t FindHint(int32_t id, int32_t& hint) const {
    if (uint32_t(hint) < vars_.size() && vars_[size_t(hint)].id == id) return hint;
    int32_t i = Find(id);
    if (i >= 0) hint = i;
    return i;
  }
  // The variable with the id, appended as the real 0 when absent.
  RVariable& Ensure(int32_t id, int32_t& hint);

  // Copies the element into out and gives true; false (out untouched) when the id is
  // absent or the element lies outside the array. The uninitialised-as-0 rule is the
  // caller's (see VariableGetRule in Variable_Main.h).
  bool Get(int32_t id, int32_t index, RValue& out) const {
    int32_t hint = -1;
    return GetHint(id, index, out, hint);
  }
  bool GetHint(int32_t id, int32_t index, RValue& out, int32_t& hint) const;
  // A pointer to the element, or null when it does not exist.
  const RValue* Lookup(int32_t id, int32_t index, int32_t& hint) const;
  void Set(int32_t id, int32_t index, const RValue& value) {
    int32_t hint = -1;
    SetHint(id, index, value, hint);
  }
  void SetHint(int32_t id, int32_t index, const RValue& value, int32_t& hint) {
    *Slot(id, index, hint) = value;
  }
  // The element, created (with every new cell the real 0) when absent.
  RValue* Slot(int32_t id, int32_t index, int32_t& hint);
  void Declare(int32_t id) {
    if (Find(id) < 0) vars_.push_back(RVariable{id, RValue(), {}});
  }

  void Write(CStream& stream) const;
  // Returns false for a wrong version; the store is cleared first.
  bool Read(CStream& stream);

 private:
  std::vector<RVariable> vars_;
};

void WriteValue(CStream& stream, const RValue& value);
RValue ReadValue(CStream& stream);

}  // namespace bk
