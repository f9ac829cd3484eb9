/*
 * Connects the motion family to one runtime. It takes the runtime's path-stepper slot when built
 * and again at each game start. At game start and game end it clears the grids and cached
 * polylines and resets the potential settings. It steps instances along the cached geometry of the
 * game's paths.
 */
#include "motion/Motion_Family.h"

#include "motion/Path_Follow.h"

namespace bk {

CMotionFamily::CMotionFamily(CRuntime& rt) : runtime(rt) {
  runtime.path_stepper = this;
}

void CMotionFamily::Register() {
  RegisterPathFunctions(runtime.script, this);
  RegisterMotionFunctions(runtime.script, this);
}

void CMotionFamily::GameStart(CRuntime& rt) {
  geometry_.Clear();
  grids.Clear();
  potential = RPotentialSettings();
  rt.path_stepper = this;
}

void CMotionFamily::GameEnd(CRuntime& rt) {
  geometry_.Clear();
  grids.Clear();
  potential = RPotentialSettings();
  // The slot is released only while it still points here, so a stepper installed by someone else
  // in the meantime stays.
  if (rt.path_stepper == this) rt.path_stepper = nullptr;
}

bool CMotionFamily::PathStep(CInstance& instance) {
  if (instance.path_index < 0) return false;
  return bk::PathStep(instance, Geometry(instance.path_index));
}

CPath* CMotionFamily::Path(int32_t index) const {
  return runtime.game.resources.paths.Get(index);
}

const RPathGeometry* CMotionFamily::Geometry(int32_t index) {
  return geometry_.Get(index, Path(index));
}

}  // namespace bk
