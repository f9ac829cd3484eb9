/*
 * Applies an operator to values of either kind, storing the result in the left or only value and
 * returning null, or else returning fixed error words. Two reals go through RealOperate or
 * RealUnaryOperate. Other operand pairs allow only string concatenation, real-times-string
 * repetition and comparisons of one kind.
 */
#include "script/Code_Operator.h"

namespace bk {

const char* UnaryOperate(int32_t op, RValue& value) {
  // A string operand is refused before the operator code is checked, so an unknown unary operator
  // on a string reports the type error.
  if (!value.IsReal()) return "Wrong type of arguments to unary operator.";
  double out;
  if (!RealUnaryOperate(op, value.RawReal(), out)) return "Internal error: unknown unary operator.";
  value.SetReal(out);
  return nullptr;
}

double CompareDifference(const RValue& left, const RValue& right) {
  // Callers pass two values of one kind, so a real left value means both are reals. Strings give
  // only a sign: "abc" against "abd" gives -1.0, which the tolerance of CompareHolds leaves
  // unaffected.
  if (left.IsReal()) return left.RawReal() - right.RawReal();
  int c = left.String().compare(right.String());
  return c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0;
}

static std::string Repeat(std::string_view s, double count) {
  int64_t n = RoundReal(count);
  std::string out;
  if (n < 1 || s.empty()) return out;
  // Refuse results beyond 1 GiB rather than exhausting memory.
  if (uint64_t(n) * s.size() > (uint64_t(1) << 30)) n = int64_t((uint64_t(1) << 30) / s.size());
  // Example: a 4-byte string repeated 300000000 times would need 1.2e9 bytes, above 2^30, so n
  // drops to 268435456 and the result is exactly 1 GiB.
  out.reserve(size_t(n) * s.size());
  for (int64_t i = 0; i < n; ++i) out.append(s);
  return out;
}

// The words of a type error for each operator that takes only reals.
static const char* WrongTypes(int32_t op) {
  switch (op) {
    case kOpSub:
      return "Wrong type of arguments to -.";
    case kOpDivide:
      return "Wrong type of arguments to /.";
    case kOpDiv:
      return "Wrong type of arguments to div.";
    case kOpMod:
      return "Wrong type of arguments to mod.";
    case kOpAnd:
      return "Wrong type of arguments for &&.";
    case kOpOr:
      return "Wrong type of arguments for ||.";
    case kOpXor:
      return "Wrong type of arguments for ^^.";
    case kOpBitOr:
      return "Wrong type of arguments for |.";
    case kOpBitAnd:
      return "Wrong type of arguments for &.";
    case kOpBitXor:
      return "Wrong type of arguments for ^.";
    case kOpShiftLeft:
      return "Wrong type of arguments for <<.";
    case kOpShiftRight:
      return "Wrong type of arguments for >>.";
    default:
      return "Internal error: unknown binary operator.";
  }
}

const char* BinaryOperate(int32_t op, RValue& left, const RValue& right) {
  if (left.IsReal() && right.IsReal()) {
    double out;
    if (RealOperate(op, left.RawReal(), right.RawReal(), out)) {
      left.SetReal(out);
      return nullptr;
    }
    // No real result: a division by 0 or an operator that is not binary.
    switch (op) {
      case kOpDivide:
      case kOpDiv:
        return "Division by 0.";
      case kOpMod:
        return "Modulo by 0.";
      default:
        return "Internal error: unknown binary operator.";
    }
  }
  switch (op) {
    case kOpAdd:
      if (left.IsString() && right.IsString()) {
        left.Append(right.String());
        return nullptr;
      }
      return "Wrong type of arguments to +.";
    case kOpMul:
      // Only a real on the left and a string on the right repeats: 3 * "ab" gives "ababab", while
      // "ab" * 3 is a type error.
      if (left.IsReal() && right.IsString()) {
        left.SetString(Repeat(right.String(), left.RawReal()));
        return nullptr;
      }
      return "Wrong type of arguments to *.";
    case kOpLess:
    case kOpLessEqual:
    case kOpEqual:
    case kTokAssign:
    case kOpNotEqual:
    case kOpGreaterEqual:
    case kOpGreater:
      // Kinds must match, so comparing a real with a string fails even for =.
      if (left.Kind() != right.Kind()) return "Cannot compare arguments.";
      left.SetReal(CompareHolds(op, CompareDifference(left, right)) ? 1.0 : 0.0);
      return nullptr;
    default:
      // Reached by real-only operators given a string operand, and by unknown codes.
      return WrongTypes(op);
  }
}

}  // namespace bk
