// The path and motion-planning family of one game: the polylines of the game's paths, the
// instances' steps along them, the motion-planning grids and the potential-field settings.
// It moves the instances along their paths for the runtime (as its path stepper) from the
// moment it is made until the game ends. Grids and settings go back to their start at game
// start and end. The family must outlive the runtime it is added to, or be removed first.
#pragma once

#include <cstdint>
#include <memory>

#include "motion/Motion_Grid.h"
#include "motion/Motion_Potential.h"
#include "motion/Path_Main.h"
#include "runtime/Run_Main.h"
#include "support/Support_Id_Table.h"

namespace bk {

class CMotionFamily final : public IRuntimeFamily, public IPathStepper {
 public:
  explicit CMotionFamily(CRuntime& runtime);
  CMotionFamily(const CMotionFamily&) = delete;
  CMotionFamily& operator=(const CMotionFamily&) = delete;

  // Registers the path and motion-planning functions and actions with the runtime's script
  // state.
  void Register();

  void GameStart(CRuntime& runtime) override;
  void GameEnd(CRuntime& runtime) override;
  bool PathStep(CInstance& instance) override;

  // The game's path at index, or null.
  CPath* Path(int32_t index) const;
  // Its polyline, or null when the path does not exist.
  const RPathGeometry* Geometry(int32_t index);
  // Call after the path's points or settings changed.
  void PathChanged(int32_t index) { geometry_.Invalidate(index); }

  CRuntime& runtime;
  RPotentialSettings potential;
  TIdTable<CGrid, std::unique_ptr<CGrid>> grids;

 private:
  CPathCache geometry_;
};

// The path functions (the table of paths, their geometry, following a path, draw_path and
// the path actions) and the motion-planning functions and actions, with `family` as data.
void RegisterPathFunctions(ScriptState& state, CMotionFamily* family);
void RegisterMotionFunctions(ScriptState& state, CMotionFamily* family);

}  // namespace bk
