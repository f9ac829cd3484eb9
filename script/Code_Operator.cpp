#include "script/Code_Operator.h"

#include "script/Code_Phase1.h"

namespace bk {

const char* UnaryOperate(int32_t op, RValue& value) {
  if (!value.IsReal()) return "Wrong type of arguments to unary operator.";
  double v = value.RawReal();
  switch (op) {
    case kOpNot: value.SetReal(IsTrue(v) ? 0.0 : 1.0); return nullptr;
    case kOpSub: value.SetReal(-v); return nullptr;
    case kOpAdd: return nullptr;
    case kOpBitNot: value.SetReal(double(~RoundReal(v))); return nullptr;
    default: return "Internal error: unknown unary operator.";
  }
}

double CompareDifference(const RValue& left, const RValue& right) {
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
  out.reserve(size_t(n) * s.size());
  for (int64_t i = 0; i < n; ++i) out.append(s);
  return out;
}

const char* BinaryOperate(int32_t op, RValue& left, const RValue& right) {
  const bool reals = left.IsReal() && right.IsReal();
  const double l = left.Real(), r = right.Real();
  switch (op) {
    case kOpAdd:
      if (reals) { left.SetReal(l + r); return nullptr; }
      if (left.IsString() && right.IsString()) { left.Append(right.String()); return nullptr; }
      return "Wrong type of arguments to +.";
    case kOpSub:
      if (!reals) return "Wrong type of arguments to -.";
      left.SetReal(l - r);
      return nullptr;
    case kOpMul:
      if (reals) { left.SetReal(l * r); return nullptr; }
      if (left.IsReal() && right.IsString()) {
        left.SetString(Repeat(right.String(), l));
        return nullptr;
      }
      return "Wrong type of arguments to *.";
    case kOpDivide:
      if (!reals) return "Wrong type of arguments to /.";
      if (r == 0) return "Division by 0.";
      left.SetReal(l / r);
      return nullptr;
    case kOpDiv:
      if (!reals) return "Wrong type of arguments to div.";
      if (r == 0) return "Division by 0.";
      left.SetReal(ValueDiv(l, r));
      return nullptr;
    case kOpMod:
      if (!reals) return "Wrong type of arguments to mod.";
      if (r == 0) return "Modulo by 0.";
      left.SetReal(ValueMod(l, r));
      return nullptr;
    case kOpAnd:
      if (!reals) return "Wrong type of arguments for &&.";
      left.SetReal(IsTrue(l) && IsTrue(r) ? 1.0 : 0.0);
      return nullptr;
    case kOpOr:
      if (!reals) return "Wrong type of arguments for ||.";
      left.SetReal(IsTrue(l) || IsTrue(r) ? 1.0 : 0.0);
      return nullptr;
    case kOpXor:
      if (!reals) return "Wrong type of arguments for ^^.";
      left.SetReal(IsTrue(l) != IsTrue(r) ? 1.0 : 0.0);
      return nullptr;
    case kOpBitOr:
      if (!reals) return "Wrong type of arguments for |.";
      left.SetReal(double(RoundReal(l) | RoundReal(r)));
      return nullptr;
    case kOpBitAnd:
      if (!reals) return "Wrong type of arguments for &.";
      left.SetReal(double(RoundReal(l) & RoundReal(r)));
      return nullptr;
    case kOpBitXor:
      if (!reals) return "Wrong type of arguments for ^.";
      left.SetReal(double(RoundReal(l) ^ RoundReal(r)));
      return nullptr;
    case kOpShiftLeft:
    case kOpShiftRight: {
      if (!reals)
        return op == kOpShiftLeft ? "Wrong type of arguments for <<." : "Wrong type of arguments for >>.";
      uint64_t v = uint64_t(RoundReal(l));
      int64_t n = RoundReal(r);
      if (n < 0 || n > 63) { left.SetReal(0.0); return nullptr; }
      if (op == kOpShiftLeft) left.SetReal(double(int64_t(v << n)));
      else left.SetReal(double(v >> n));
      return nullptr;
    }
    case kOpLess: case kOpLessEqual: case kOpEqual: case kTokAssign: case kOpNotEqual:
    case kOpGreaterEqual: case kOpGreater: {
      if (left.Kind() != right.Kind()) return "Cannot compare arguments.";
      double d = CompareDifference(left, right);
      bool res = false;
      switch (op) {
        case kOpLess: res = d < -kCompareTolerance; break;
        case kOpLessEqual: res = d <= kCompareTolerance; break;
        case kOpEqual: case kTokAssign: res = d > -kCompareTolerance && d < kCompareTolerance; break;
        case kOpNotEqual: res = d < -kCompareTolerance || d > kCompareTolerance; break;
        case kOpGreaterEqual: res = d >= -kCompareTolerance; break;
        default: res = d > kCompareTolerance; break;
      }
      left.SetReal(res ? 1.0 : 0.0);
      return nullptr;
    }
    default:
      return "Internal error: unknown binary operator.";
  }
}

}  // namespace bk
