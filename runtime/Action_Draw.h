// The drawing actions of the standard action libraries: sprites, backgrounds, text, shapes
// and gradients, the score, lives and health, the drawing colour and font, full screen and
// snapshots. Coordinates are relative to the instance when the action is relative.
#pragma once

#include "script/Script_State.h"

namespace bk {

class CRuntime;

void RegisterDrawActionFunctions(ScriptState& state, CRuntime& runtime);

}  // namespace bk
