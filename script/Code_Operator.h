// The operators of the language. Their meaning on reals is defined once here, by RealOperate
// and RealUnaryOperate, and every evaluation uses it: constant folding, the general
// evaluation of values and the interpreter's numeric fast forms, so all of them agree.
// UnaryOperate and BinaryOperate apply an operator to values of any kind: each returns null
// on success (the result replaces the left value) or the exact error words.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "script/Code_Phase1.h"
#include "script/Variable_Class.h"

namespace bk {

constexpr double kCompareTolerance = 1e-13;

inline bool IsTrue(double value) {
  return value >= 0.5;
}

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
inline double ValueDiv(double l, double r) {
  return std::trunc(l / r);
}

// The comparison of two values of one kind: d = L - R, or the sign of the byte comparison.
double CompareDifference(const RValue& left, const RValue& right);

// The operator of a compound assignment (`+=` applies +, `|=` applies |, ...).
constexpr int32_t AssignmentOperator(int32_t assign) {
  switch (assign) {
    case kTokAddAssign:
      return kOpAdd;
    case kTokSubAssign:
      return kOpSub;
    case kTokMulAssign:
      return kOpMul;
    case kTokDivAssign:
      return kOpDivide;
    case kTokOrAssign:
      return kOpBitOr;
    case kTokAndAssign:
      return kOpBitAnd;
    default:
      return kOpBitXor;
  }
}

// Whether comparison Op holds for the difference d = L - R: values closer than the
// tolerance are equal. `=` in an expression (kTokAssign) compares like `==`.
template <int Op>
[[gnu::always_inline]] inline bool CompareHolds(double d) {
  if constexpr (Op == kOpLess)
    return d < -kCompareTolerance;
  else if constexpr (Op == kOpLessEqual)
    return d <= kCompareTolerance;
  else if constexpr (Op == kOpEqual || Op == kTokAssign)
    return d > -kCompareTolerance && d < kCompareTolerance;
  else if constexpr (Op == kOpNotEqual)
    return d < -kCompareTolerance || d > kCompareTolerance;
  else if constexpr (Op == kOpGreaterEqual)
    return d >= -kCompareTolerance;
  else {
    static_assert(Op == kOpGreater, "not a comparison");
    return d > kCompareTolerance;
  }
}

constexpr bool IsComparison(int32_t op) {
  return (op >= kOpLess && op <= kOpGreater) || op == kTokAssign;
}

// Binary operator Op on two reals. False when it has no real result: division or modulo
// by 0, or an operator that is not binary.
template <int Op>
[[gnu::always_inline]] inline bool RealOperate(double a, double b, double& out) {
  if constexpr (Op == kOpAdd)
    out = a + b;
  else if constexpr (Op == kOpSub)
    out = a - b;
  else if constexpr (Op == kOpMul)
    out = a * b;
  else if constexpr (Op == kOpDivide || Op == kOpDiv || Op == kOpMod) {
    if (b == 0) return false;
    if constexpr (Op == kOpDivide)
      out = a / b;
    else if constexpr (Op == kOpDiv)
      out = ValueDiv(a, b);
    else
      out = ValueMod(a, b);
  } else if constexpr (IsComparison(Op))
    out = CompareHolds<Op>(a - b) ? 1.0 : 0.0;
  else if constexpr (Op == kOpAnd)
    out = IsTrue(a) && IsTrue(b) ? 1.0 : 0.0;
  else if constexpr (Op == kOpOr)
    out = IsTrue(a) || IsTrue(b) ? 1.0 : 0.0;
  else if constexpr (Op == kOpXor)
    out = IsTrue(a) != IsTrue(b) ? 1.0 : 0.0;
  else if constexpr (Op == kOpBitOr)
    out = double(RoundReal(a) | RoundReal(b));
  else if constexpr (Op == kOpBitAnd)
    out = double(RoundReal(a) & RoundReal(b));
  else if constexpr (Op == kOpBitXor)
    out = double(RoundReal(a) ^ RoundReal(b));
  else if constexpr (Op == kOpShiftLeft || Op == kOpShiftRight) {
    // Shifts by a count outside 0..63 give 0.
    const uint64_t v = uint64_t(RoundReal(a));
    const int64_t n = RoundReal(b);
    if (n < 0 || n > 63)
      out = 0.0;
    else if constexpr (Op == kOpShiftLeft)
      out = double(int64_t(v << n));
    else
      out = double(v >> n);
  } else {
    return false;
  }
  return true;
}

// f(std::integral_constant<int, Op>{}) for a binary operator code known at run time (`=` in
// an expression is `==`), so a form chosen per operator is written once; any other code
// gives `otherwise`.
template <class T, class F>
[[gnu::always_inline]] inline T WithOperator(int32_t op, T otherwise, F f) {
  using std::integral_constant;
  switch (op) {
    case kOpAdd:
      return f(integral_constant<int, kOpAdd>{});
    case kOpSub:
      return f(integral_constant<int, kOpSub>{});
    case kOpMul:
      return f(integral_constant<int, kOpMul>{});
    case kOpDivide:
      return f(integral_constant<int, kOpDivide>{});
    case kOpDiv:
      return f(integral_constant<int, kOpDiv>{});
    case kOpMod:
      return f(integral_constant<int, kOpMod>{});
    case kOpLess:
      return f(integral_constant<int, kOpLess>{});
    case kOpLessEqual:
      return f(integral_constant<int, kOpLessEqual>{});
    case kOpEqual:
    case kTokAssign:
      return f(integral_constant<int, kOpEqual>{});
    case kOpNotEqual:
      return f(integral_constant<int, kOpNotEqual>{});
    case kOpGreaterEqual:
      return f(integral_constant<int, kOpGreaterEqual>{});
    case kOpGreater:
      return f(integral_constant<int, kOpGreater>{});
    case kOpAnd:
      return f(integral_constant<int, kOpAnd>{});
    case kOpOr:
      return f(integral_constant<int, kOpOr>{});
    case kOpXor:
      return f(integral_constant<int, kOpXor>{});
    case kOpBitOr:
      return f(integral_constant<int, kOpBitOr>{});
    case kOpBitAnd:
      return f(integral_constant<int, kOpBitAnd>{});
    case kOpBitXor:
      return f(integral_constant<int, kOpBitXor>{});
    case kOpShiftLeft:
      return f(integral_constant<int, kOpShiftLeft>{});
    case kOpShiftRight:
      return f(integral_constant<int, kOpShiftRight>{});
    default:
      return otherwise;
  }
}

// RealOperate for an operator known at run time.
[[gnu::always_inline]] inline bool RealOperate(int32_t op, double a, double b, double& out) {
  return WithOperator(op, false,
                      [&](auto o) { return RealOperate<decltype(o)::value>(a, b, out); });
}

// Comparison op (IsComparison) on a difference, for an operator known at run time.
inline bool CompareHolds(int32_t op, double d) {
  return WithOperator(op, CompareHolds<kOpEqual>(d), [d](auto o) {
    constexpr int kOp = decltype(o)::value;
    if constexpr (IsComparison(kOp))
      return CompareHolds<kOp>(d);
    else
      return CompareHolds<kOpEqual>(d);
  });
}

// Unary operator Op on a real.
template <int Op>
[[gnu::always_inline]] inline double RealUnaryOperate(double v) {
  if constexpr (Op == kOpNot)
    return IsTrue(v) ? 0.0 : 1.0;
  else if constexpr (Op == kOpSub)
    return -v;
  else if constexpr (Op == kOpAdd)
    return v;
  else {
    static_assert(Op == kOpBitNot, "not a unary operator");
    return double(~RoundReal(v));
  }
}

// RealUnaryOperate for an operator known at run time; false for an operator that is not unary.
[[gnu::always_inline]] inline bool RealUnaryOperate(int32_t op, double v, double& out) {
  switch (op) {
    case kOpNot:
      out = RealUnaryOperate<kOpNot>(v);
      return true;
    case kOpSub:
      out = RealUnaryOperate<kOpSub>(v);
      return true;
    case kOpAdd:
      out = RealUnaryOperate<kOpAdd>(v);
      return true;
    case kOpBitNot:
      out = RealUnaryOperate<kOpBitNot>(v);
      return true;
    default:
      return false;
  }
}

}  // namespace bk
