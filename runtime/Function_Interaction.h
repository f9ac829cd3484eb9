// Script functions of the runtime: debug output and simple dialogs, room and game changes,
// events, the basic instance functions; and the action functions of the standard action
// libraries whose work the runtime does itself.
#pragma once

#include "script/Script_State.h"

namespace bk {

class CRuntime;

void RegisterRuntimeFunctions(ScriptState& state, CRuntime& runtime);
void RegisterActionFunctions(ScriptState& state, CRuntime& runtime);

}  // namespace bk
