/*
 * Math and random functions for scripts, registered from one table of names, argument counts and
 * handlers. Every random function draws from the single generator in the state's random_seed, so
 * setting the seed replays the same sequence across all of them. Errors such as sqrt of a negative
 * or a non-finite result are reported as non-fatal action errors and leave the result cleared.
 * Direction helpers use degrees, counted counter-clockwise with y growing downward, and are shared
 * with other families.
 */
#include "script/Function_Math.h"

#include <chrono>
#include <cmath>

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Function_Args.h"

namespace bk {

namespace {

using namespace args;

// A math error: a non-fatal action error; the result stays the real 0.
void MathError(const RFunctionCall& c, RValue& r, const char* message) {
  r.Clear();
  ReportActionError(c.state, message, false);
}

void SetChecked(const RFunctionCall& c, RValue& r, double v, const char* message) {
  if (!std::isfinite(v))
    MathError(c, r, message);
  else
    r.SetReal(v);
}

// Values within 0.0001 of a whole number snap to it, so lengthdir_x(10, 90) gives 0 instead of a
// tiny cosine remainder.
double Snap(double v) {
  double n = std::nearbyint(v);
  return std::fabs(v - n) < 0.0001 ? n : v;
}

void F_is_real(const RFunctionCall& c, RValue& r) {
  r.SetReal(c.args[0].IsReal() ? 1 : 0);
}
void F_is_string(const RFunctionCall& c, RValue& r) {
  r.SetReal(c.args[0].IsString() ? 1 : 0);
}
void F_random(const RFunctionCall& c, RValue& r) {
  r.SetReal(Real(c, 0) * RandomReal(c.state));
}
void F_random_range(const RFunctionCall& c, RValue& r) {
  double a = Real(c, 0), b = Real(c, 1);
  r.SetReal(a + (b - a) * RandomReal(c.state));
}
int32_t Floor32(double v) {
  return TruncInt32(std::floor(v));
}
void F_irandom(const RFunctionCall& c, RValue& r) {
  // The range is 0..floor(x): irandom(5.7) asks for a value below 6, giving 0 to 5.
  r.SetReal(RandomBelow(c.state, int32_t(uint32_t(Floor32(Real(c, 0))) + 1u)));
}
void F_irandom_range(const RFunctionCall& c, RValue& r) {
  int32_t a = Floor32(Real(c, 0)), b = Floor32(Real(c, 1));
  // Both ends are inclusive: irandom_range(2, 5) gives n = 4 and results 2 to 5. The count is
  // worked out in unsigned arithmetic.
  int32_t n = int32_t(uint32_t(b) - uint32_t(a) + 1u);
  r.SetReal(double(a) + RandomBelow(c.state, n));
}
void F_random_set_seed(const RFunctionCall& c, RValue&) {
  // The rounded value is kept as a 32-bit seed.
  c.state.random_seed = uint32_t(int32_t(RoundReal(Real(c, 0))));
}
void F_random_get_seed(const RFunctionCall& c, RValue& r) {
  // Read back as signed, so a seed of 3000000000 returns -1294967296.
  r.SetReal(int32_t(c.state.random_seed));
}
void F_randomize(const RFunctionCall& c, RValue&) {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  c.state.random_seed =
      uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}
void F_abs(const RFunctionCall& c, RValue& r) {
  r.SetReal(std::fabs(Real(c, 0)));
}
void F_round(const RFunctionCall& c, RValue& r) {
  r.SetReal(double(RoundReal(Real(c, 0))));
}
void F_floor(const RFunctionCall& c, RValue& r) {
  r.SetReal(Floor32(Real(c, 0)));
}
void F_ceil(const RFunctionCall& c, RValue& r) {
  r.SetReal(TruncInt32(std::ceil(Real(c, 0))));
}
void F_sign(const RFunctionCall& c, RValue& r) {
  double x = Real(c, 0);
  // Values within kCompareTolerance of zero count as zero.
  r.SetReal(x <= -kCompareTolerance ? -1 : x < kCompareTolerance ? 0 : 1);
}
void F_frac(const RFunctionCall& c, RValue& r) {
  double x = Real(c, 0);
  // trunc keeps the sign: frac(-2.75) is -0.75.
  r.SetReal(x - std::trunc(x));
}
void F_sqrt(const RFunctionCall& c, RValue& r) {
  double x = Real(c, 0);
  if (x < 0) return MathError(c, r, "Cannot apply sqrt to negative number.");
  r.SetReal(std::sqrt(x));
}
void F_sqr(const RFunctionCall& c, RValue& r) {
  double x = Real(c, 0);
  r.SetReal(x * x);
}
void F_exp(const RFunctionCall& c, RValue& r) {
  SetChecked(c, r, std::exp(Real(c, 0)), "Error in function exp().");
}
void F_ln(const RFunctionCall& c, RValue& r) {
  SetChecked(c, r, std::log(Real(c, 0)), "Error in function ln().");
}
void F_log2(const RFunctionCall& c, RValue& r) {
  SetChecked(c, r, std::log2(Real(c, 0)), "Error in function log2().");
}
void F_log10(const RFunctionCall& c, RValue& r) {
  SetChecked(c, r, std::log10(Real(c, 0)), "Error in function log10().");
}
void F_sin(const RFunctionCall& c, RValue& r) {
  r.SetReal(std::sin(Real(c, 0)));
}
void F_cos(const RFunctionCall& c, RValue& r) {
  r.SetReal(std::cos(Real(c, 0)));
}
void F_tan(const RFunctionCall& c, RValue& r) {
  r.SetReal(std::tan(Real(c, 0)));
}
void F_arcsin(const RFunctionCall& c, RValue& r) {
  double x = Real(c, 0);
  // The negated test also rejects NaN.
  if (!(x >= -1 && x <= 1)) return MathError(c, r, "Error in function arcsin().");
  // atan2 with the cosine from sqrt((1+x)(1-x)) gives the arcsine, exactly pi/2 at x = 1.
  r.SetReal(std::atan2(x, std::sqrt((1 + x) * (1 - x))));
}
void F_arccos(const RFunctionCall& c, RValue& r) {
  double x = Real(c, 0);
  if (!(x >= -1 && x <= 1)) return MathError(c, r, "Error in function arccos().");
  r.SetReal(std::atan2(std::sqrt((1 + x) * (1 - x)), x));
}
void F_arctan(const RFunctionCall& c, RValue& r) {
  // atan2(x, 1) is arctan(x); the check catches a NaN argument.
  SetChecked(c, r, std::atan2(Real(c, 0), 1.0), "Error in function arctan().");
}
void F_arctan2(const RFunctionCall& c, RValue& r) {
  SetChecked(c, r, std::atan2(Real(c, 0), Real(c, 1)), "Error in function arctan2().");
}
void F_degtorad(const RFunctionCall& c, RValue& r) {
  r.SetReal(Real(c, 0) * 0.017453292519943295);
}
void F_radtodeg(const RFunctionCall& c, RValue& r) {
  r.SetReal(Real(c, 0) * 57.29577951308232);
}
void F_power(const RFunctionCall& c, RValue& r) {
  SetChecked(c, r, std::pow(Real(c, 0), Real(c, 1)), "Error in function power().");
}
void F_logn(const RFunctionCall& c, RValue& r) {
  // The logarithm of the second argument in base the first: logn(2, 8) is 3.
  SetChecked(c, r, std::log2(Real(c, 1)) / std::log2(Real(c, 0)), "Error in function logn().");
}

// min and max: the current result's kind decides how the next argument is compared.
void MinMax(const RFunctionCall& c, RValue& r, bool want_max) {
  if (c.argc == 0) return;
  r = c.args[0];
  for (int32_t i = 1; i < c.argc; ++i) {
    const RValue& a = c.args[i];
    bool take;
    if (r.IsReal())
      take = want_max ? a.Real() > r.RawReal() : a.Real() < r.RawReal();
    else
      take = want_max ? a.String() > r.String() : a.String() < r.String();
    if (take) r = a;
  }
}
void F_min(const RFunctionCall& c, RValue& r) {
  MinMax(c, r, false);
}
void F_max(const RFunctionCall& c, RValue& r) {
  MinMax(c, r, true);
}
void F_mean(const RFunctionCall& c, RValue& r) {
  // With no arguments r is left as it came.
  if (c.argc == 0) return;
  double sum = 0;
  for (int32_t i = 0; i < c.argc; ++i) sum += Real(c, i);
  r.SetReal(sum / c.argc);
}
void F_median(const RFunctionCall& c, RValue& r) {
  // Picks the first argument with fewer than half the values below it and at least half at or
  // below it. For 1, 2, 3, 4 (half = 2) it is 2, the lower middle; for 3, 1, 2 (half = 1.5) it is
  // 2. With no arguments r is left as it came.
  const double half = c.argc / 2.0;
  for (int32_t i = 0; i < c.argc; ++i) {
    double v = Real(c, i);
    int32_t less = 0, not_greater = 0;
    for (int32_t k = 0; k < c.argc; ++k) {
      double w = Real(c, k);
      if (w < v) ++less;
      if (w <= v) ++not_greater;
    }
    if (less < half && not_greater >= half) {
      r.SetReal(v);
      return;
    }
  }
}
void F_choose(const RFunctionCall& c, RValue& r) {
  if (c.argc == 0) return;
  // RandomBelow gives 0..argc-1, each argument equally likely.
  int32_t i = RandomBelow(c.state, c.argc);
  if (i >= 0 && i < c.argc) r = c.args[i];
}
void F_point_distance(const RFunctionCall& c, RValue& r) {
  double dx = Real(c, 2) - Real(c, 0), dy = Real(c, 3) - Real(c, 1);
  r.SetReal(std::sqrt(dx * dx + dy * dy));
}
void F_point_direction(const RFunctionCall& c, RValue& r) {
  r.SetReal(PointDirection(Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3)));
}
void F_lengthdir_x(const RFunctionCall& c, RValue& r) {
  r.SetReal(LengthdirX(Real(c, 0), Real(c, 1)));
}
void F_lengthdir_y(const RFunctionCall& c, RValue& r) {
  r.SetReal(LengthdirY(Real(c, 0), Real(c, 1)));
}

constexpr RFunctionRow kMathRows[] = {
    {"is_real", 1, F_is_real},
    {"is_string", 1, F_is_string},
    {"random", 1, F_random},
    {"random_range", 2, F_random_range},
    {"irandom", 1, F_irandom},
    {"irandom_range", 2, F_irandom_range},
    {"random_set_seed", 1, F_random_set_seed},
    {"random_get_seed", 0, F_random_get_seed},
    {"randomize", 0, F_randomize},
    {"abs", 1, F_abs},
    {"round", 1, F_round},
    {"floor", 1, F_floor},
    {"ceil", 1, F_ceil},
    {"sign", 1, F_sign},
    {"frac", 1, F_frac},
    {"sqrt", 1, F_sqrt},
    {"sqr", 1, F_sqr},
    {"exp", 1, F_exp},
    {"ln", 1, F_ln},
    {"log2", 1, F_log2},
    {"log10", 1, F_log10},
    {"sin", 1, F_sin},
    {"cos", 1, F_cos},
    {"tan", 1, F_tan},
    {"arcsin", 1, F_arcsin},
    {"arccos", 1, F_arccos},
    {"arctan", 1, F_arctan},
    {"arctan2", 2, F_arctan2},
    {"degtorad", 1, F_degtorad},
    {"radtodeg", 1, F_radtodeg},
    {"power", 2, F_power},
    {"logn", 2, F_logn},
    {"min", -1, F_min},
    {"max", -1, F_max},
    {"min3", 3, F_min},
    {"max3", 3, F_max},
    {"mean", -1, F_mean},
    {"median", -1, F_median},
    {"choose", -1, F_choose},
    {"point_distance", 4, F_point_distance},
    {"point_direction", 4, F_point_direction},
    {"lengthdir_x", 2, F_lengthdir_x},
    {"lengthdir_y", 2, F_lengthdir_y},
};

}  // namespace

double PointDirection(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  // atan2 is negated since y grows downward: dx = 1, dy = -1 gives atan2 -45 degrees and returns
  // 45; a positive angle c returns 360 - c, keeping results in [0, 360).
  if (dx != 0) {
    double c = std::atan2(dy, dx) * 180.0 / M_PI;
    return c > 0 ? 360.0 - c : 0.0 - c;
  }
  // Vertical lines: straight down is 270 and straight up is 90; equal points give 0.
  if (dy > 0) return 270;
  if (dy < 0) return 90;
  return 0;
}

double LengthdirX(double len, double dir) {
  return Snap(len * std::cos(dir * M_PI / 180.0));
}
double LengthdirY(double len, double dir) {
  // The sine is negated for the downward y axis: lengthdir_y(10, 90) is -10.
  return Snap(-len * std::sin(dir * M_PI / 180.0));
}

void RegisterMathFunctions(ScriptState& state) {
  RegisterFunctions(state, kMathRows);
}

}  // namespace bk
