// The instance, motion and input functions of the script language and the actions built on
// them: finding, copying, changing and destroying instances, activation, the contact,
// outside, bounce and random moves, distances, and the per-step keyboard and mouse state.
#pragma once

#include "script/Script_State.h"

namespace bk {

class CRuntime;

void RegisterInstanceFunctions(ScriptState& state, CRuntime& runtime);

}  // namespace bk
