// Reading a built-in function's arguments, one way for every family. A handler reads
// argument i of the call as:
//   Real    the value as a real (a string reads as 0, as the value type gives it);
//   Int     rounded to the nearest integer, halves to even, saturating to 32 bits;
//   Int64   the same rounding without the 32-bit bound (string positions and counts);
//   Float   the real narrowed to a float (sound effect and 3-D parameters);
//   Bool    true from 0.5 upwards;
//   String  the text of a string (empty for a real), valid while the call runs.
// Slots past argc hold the real 0, so reading them is safe. Family files bring the names in
// with `using namespace args;`.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/Script_State.h"
#include "script/Variable_Class.h"

namespace bk::args {

inline double Real(const RFunctionCall& c, int i) {
  return c.args[i].Real();
}
inline int32_t Int(const RFunctionCall& c, int i) {
  return RoundInt32(c.args[i].Real());
}
inline int64_t Int64(const RFunctionCall& c, int i) {
  return RoundReal(c.args[i].Real());
}
inline float Float(const RFunctionCall& c, int i) {
  return float(c.args[i].Real());
}
inline bool Bool(const RFunctionCall& c, int i) {
  return c.args[i].Real() >= 0.5;
}
inline std::string_view String(const RFunctionCall& c, int i) {
  return c.args[i].String();
}

}  // namespace bk::args
