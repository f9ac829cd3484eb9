// The built-in constants of the language (owner codes, truth values, colours, primitive
// kinds, the particle and effect kinds ...), registered once per script state.
#pragma once

#include <cstdint>

#include "script/Script_State.h"

namespace bk {

void RegisterBuiltinConstants(ScriptState& state);
// Number of entries of the built-in constant table.
int32_t BuiltinConstantCount();

}  // namespace bk
