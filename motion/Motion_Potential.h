// Stepping an instance towards a goal while avoiding others: linear (straight on, standing
// still when blocked) and potential (trying directions near the goal direction, within a
// largest turn per step, looking a few steps ahead), one step at a time or as a whole route
// written into a path. Whether a position is free is the caller's test, so these work with
// any choice of obstacles.
#pragma once

#include <cstdint>
#include <functional>

#include "resources/Path_Class.h"
#include "runtime/Instance_Class.h"

namespace bk {

struct RPotentialSettings {
  double maxrot = 30;   // largest change of direction per step, degrees
  double rotstep = 10;  // between tried directions, degrees
  double ahead = 3;     // steps looked ahead
  bool onspot = true;   // turn on the spot when no direction works
  // Numbers below 1 (or not numbers) become 1.
  void Set(double new_maxrot, double new_rotstep, double new_ahead, bool new_onspot);
};

// Whether the instance placed at (x, y) would be free.
using FreeTest = std::function<bool(double x, double y)>;

// A route computation stops, failing, after this many steps, so that a step size far below
// the distance cannot run on (nearly) without end or fill memory with points.
constexpr int32_t kMaxRouteSteps = 100000;

// One step; true when the goal is reached (also when its position was taken).
bool LinearStep(CInstance& inst, double x, double y, double stepsize, const FreeTest& free);
bool PotentialStep(CInstance& inst, double x, double y, double stepsize,
                   const RPotentialSettings& settings, const FreeTest& free);

// The route the steps would take, as a straight open path from the instance to the goal
// (which is added only when it is reached); the instance's position and direction are kept.
// True when the goal is reached. Nothing (false) for a step size of 0 or less or, for the
// potential route, a factor below 1. The potential route ends, failing, when it grows longer
// than factor times the straight distance, or when the instance turned on the spot a whole
// circle (or, without turning on the spot, once) without finding a way.
bool LinearPath(CInstance& inst, CPath& path, double x, double y, double stepsize,
                const FreeTest& free);
bool PotentialPath(CInstance& inst, CPath& path, double x, double y, double stepsize, double factor,
                   const RPotentialSettings& settings, const FreeTest& free);

}  // namespace bk
