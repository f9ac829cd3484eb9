// The collision functions of the script language: the place, position and collision
// families and instance_place / instance_position. Object arguments: an object index means
// the instances of that object and its descendants, `all` every instance, `self` and `other`
// the calling pair, 100000 and up one instance id. Candidates come in room list order;
// destroyed and deactivated instances are skipped.
#pragma once

#include "script/Script_State.h"

namespace bk {

void RegisterCollisionFunctions(ScriptState& state);

}  // namespace bk
