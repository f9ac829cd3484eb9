// Math and random functions, and the shared random generator.
#pragma once

#include <cstdint>

#include "script/Script_State.h"

namespace bk {

// The generator: S = S * 134775813 + 1 (mod 2^32), shared by all random functions.
inline uint32_t RandomNext(ScriptState& state) {
  state.random_seed = state.random_seed * 134775813u + 1u;
  return state.random_seed;
}
// A real in [0, 1).
inline double RandomReal(ScriptState& state) {
  return double(RandomNext(state)) / 4294967296.0;
}
// An integer below n: the upper 32 bits of n * u (n taken as an unsigned 32-bit number).
inline int32_t RandomBelow(ScriptState& state, int32_t n) {
  uint32_t u = RandomNext(state);
  return int32_t(uint32_t((uint64_t(uint32_t(n)) * u) >> 32));
}

void RegisterMathFunctions(ScriptState& state);

// point_direction and lengthdir, for other families to share.
double PointDirection(double x1, double y1, double x2, double y2);
double LengthdirX(double len, double dir);
double LengthdirY(double len, double dir);

}  // namespace bk
