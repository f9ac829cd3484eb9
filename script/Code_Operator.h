// The operators of the language as free functions on values. Each returns null
// on success (the result replaces the left value) or the exact error words.
#pragma once

#include <cmath>
#include <cstdint>

#include "script/Variable_Class.h"

namespace bk {

constexpr double kCompareTolerance = 1e-13;

inline bool IsTrue(double value) { return value >= 0.5; }

const char* UnaryOperate(int32_t op, RValue& value);
const char* BinaryOperate(int32_t op, RValue& left, const RValue& right);

// mod of two reals: L - t * R with t = L / R truncated toward zero; whole numbers in the
// 32-bit range use integer arithmetic (same result, far faster than fmod).
inline double ValueMod(double l, double r) {
  if (l >= -2147483648.0 && l <= 2147483647.0 && r >= -2147483648.0 && r <= 2147483647.0) {
    int32_t li = int32_t(l), ri = int32_t(r);
    if (double(li) == l && double(ri) == r && ri != 0) return ri == -1 ? 0.0 : double(li % ri);
  }
  return l - std::trunc(l / r) * r;
}
// div of two reals: the quotient truncated toward zero.
inline double ValueDiv(double l, double r) { return std::trunc(l / r); }

// The comparison of two values of one kind: d = L - R, or the sign of the byte comparison.
double CompareDifference(const RValue& left, const RValue& right);

}  // namespace bk
