// The built-in variable table (ids 0..499 in table order: the instance variables first,
// then the global ones) with their getters and setters, and the built-in constants. Both
// are registered by the runtime, which must be the script state's host.
#pragma once

#include "script/Script_State.h"

namespace bk {

void RegisterBuiltinVariables(ScriptState& state);
void RegisterBuiltinConstants(ScriptState& state);
// Number of entries of the built-in constant table.
int32_t BuiltinConstantCount();

}  // namespace bk
