// An instance following a path: starting it (at the path's own coordinates or where the
// instance stands), one step along it at the path speed scaled by the point speeds, and what
// happens at an end: stop, start again, continue from here, or turn back.
#pragma once

#include <cstdint>

#include "motion/Path_Main.h"
#include "runtime/Instance_Class.h"

namespace bk {

enum PathEndAction : int32_t {
  kPathStop = 0,
  kPathRestart = 1,
  kPathContinue = 2,
  kPathReverse = 3,
};

// Starts path `index` (geometry its polyline, null when the path does not exist). A negative
// index, a missing path or one without length leaves the instance without a path.
void PathStart(CInstance& inst, int32_t index, const RPathGeometry* geometry, double speed,
               int32_t endaction, bool absolute);

// One step along the instance's path; true when an end was reached in this step. Nothing
// happens without a followable path, at speed 0, or at a scale of 0 or one that is not a
// number. The instance's hspeed and vspeed show the step taken (for its direction), its
// speed is 0 afterwards.
bool PathStep(CInstance& inst, const RPathGeometry* geometry);

}  // namespace bk
