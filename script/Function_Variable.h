// Variables by name: variable_global_* on the global store and variable_local_* on the
// calling instance (self). A name becomes a variable id as everywhere else, so an unknown
// name is added. Array indexes must lie in 0..31999; any other index is refused with a
// non-fatal error and nothing is read or written.
#pragma once

#include "script/Script_State.h"

namespace bk {

inline constexpr char kMsgIndexTooLarge[] = "Array index >= 32000";
inline constexpr char kMsgIndexNegative[] = "Array index < 0";

void RegisterVariableFunctions(ScriptState& state);

}  // namespace bk
