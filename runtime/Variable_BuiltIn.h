// The built-in variable table (ids 0..499 in table order: the instance variables first,
// then the global ones) with their getters and setters. Their storage is the instance, the
// room and the runtime, so the runtime registers them; it must be the script state's host.
#pragma once

#include "script/Script_State.h"

namespace bk {

void RegisterBuiltinVariables(ScriptState& state);

}  // namespace bk
