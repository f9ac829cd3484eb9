// The motion-planning functions of the script language: linear and potential-field steps and
// routes, the grids with their search, and the step actions. Whether a place is free is asked
// of the collision functions (place_free, place_empty, place_meeting) with the calling
// instance, so every planner sees obstacles exactly as the game's own code does.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "graphics/Function_Graphics_Args.h"
#include "graphics/Graphics_Draw.h"
#include "motion/Motion_Family.h"
#include "runtime/Instance_Collision.h"
#include "runtime/Room_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"

namespace bk {
namespace {

using namespace args;

// The call's data is taken to be the motion family; RegisterMotionFunctions passes its family to
// RegisterFunctions together with these rows.
CMotionFamily& Family(const RFunctionCall& c) {
  return *static_cast<CMotionFamily*>(c.data);
}
// Null when the caller is not a CInstance. Each function here then returns without setting r.
CInstance* Self(const RFunctionCall& c) {
  return dynamic_cast<CInstance*>(c.self);
}
// Script booleans are reals, so true is 1 and false is 0.
void SetBool(RValue& r, bool value) {
  r.SetReal(value ? 1 : 0);
}

// What counts as an obstacle: the instances of one object, every instance, or the solid ones.
struct RObstacles {
  // Without a choice the obstacles are the solid instances. object is read only for kObject.
  enum Kind { kSolid, kAll, kObject } kind = kSolid;
  int32_t object = 0;
};
// The non-object planners take a flag: true checks against every instance, false against the solid
// ones only.
RObstacles CheckAll(bool all) {
  return {all ? RObstacles::kAll : RObstacles::kSolid, 0};
}
RObstacles OfObject(int32_t object) {
  return {RObstacles::kObject, object};
}

// The free test of the planners through the collision function that asks the same question.
FreeTest MakeFreeTest(const RFunctionCall& c, RObstacles obstacles) {
  // Picks the collision function that already answers the planner's question for this kind of
  // obstacle.
  const char* name = obstacles.kind == RObstacles::kObject ? "place_meeting"
                     : obstacles.kind == RObstacles::kAll  ? "place_empty"
                                                           : "place_free";
  int32_t index = -1;
  // If the function is not registered, every place counts as free, so the planners move as if
  // there were no obstacles.
  if (!FindFunction(c.state, name, index)) return [](double, double) { return true; };
  // c is captured by reference, so the test is valid only while this call runs. Every planner here
  // builds and uses it within one call.
  return [&c, index, obstacles](double x, double y) {
    RValue args[16];
    args[0].SetReal(x);
    args[1].SetReal(y);
    args[2].SetReal(obstacles.object);
    RValue result;
    // place_meeting takes the object as a third argument. The other two read only the position.
    const int32_t argc = obstacles.kind == RObstacles::kObject ? 3 : 2;
    CallFunction(c.state, index, c.self, c.other, args, argc, result);
    // A result of 0.5 or more counts as true.
    const bool hit = result.Real() >= 0.5;
    // place_meeting answers "collides", so it is inverted to mean "free". place_free and
    // place_empty already answer "free". For example, place_meeting returning 1 makes the test
    // false.
    return obstacles.kind == RObstacles::kObject ? !hit : hit;
  };
}

// The path a route is written into; reports and gives null when it does not exist.
CPath* RoutePath(const RFunctionCall& c, int32_t index) {
  // The report is a non-fatal action error. Callers stop on the null result.
  CPath* path = Family(c).Path(index);
  if (!path) ReportActionError(c.state, "Trying to assign to a non-existing path.", false);
  return path;
}

// ---- linear and potential ----

void LinearStepCall(const RFunctionCall& c, RValue& r, RObstacles obstacles) {
  CInstance* self = Self(c);
  // Without an instance r keeps whatever value the caller gave it.
  if (!self) return;
  // Arguments 0 and 1 are the goal and argument 2 the step size. The planner's result comes back
  // as 1 or 0.
  SetBool(r, LinearStep(*self, Real(c, 0), Real(c, 1), Real(c, 2), MakeFreeTest(c, obstacles)));
}
void PotentialStepCall(const RFunctionCall& c, RValue& r, RObstacles obstacles) {
  CInstance* self = Self(c);
  if (!self) return;
  // Uses the shared potential settings last stored by mp_potential_settings.
  SetBool(r, PotentialStep(*self, Real(c, 0), Real(c, 1), Real(c, 2), Family(c).potential,
                           MakeFreeTest(c, obstacles)));
}
void LinearPathCall(const RFunctionCall& c, RValue& r, RObstacles obstacles) {
  CInstance* self = Self(c);
  // The path is looked up before self is checked, so a missing path is reported even when there is
  // no instance.
  CPath* path = RoutePath(c, Int(c, 0));
  if (!path || !self) return;
  SetBool(r,
          LinearPath(*self, *path, Real(c, 1), Real(c, 2), Real(c, 3), MakeFreeTest(c, obstacles)));
  // The path has been rewritten, so the family is told, as every writer of a path does in these
  // files.
  Family(c).PathChanged(Int(c, 0));
}
void PotentialPathCall(const RFunctionCall& c, RValue& r, RObstacles obstacles) {
  CInstance* self = Self(c);
  CPath* path = RoutePath(c, Int(c, 0));
  if (!path || !self) return;
  // The path index takes argument 0, so arguments 1 to 4 are passed on to PotentialPath.
  SetBool(r, PotentialPath(*self, *path, Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4),
                           Family(c).potential, MakeFreeTest(c, obstacles)));
  Family(c).PathChanged(Int(c, 0));
}

void F_mp_linear_step(const RFunctionCall& c, RValue& r) {
  // Argument 3 is the all-or-solid flag.
  LinearStepCall(c, r, CheckAll(Bool(c, 3)));
}
void F_mp_linear_step_object(const RFunctionCall& c, RValue& r) {
  // Argument 3 is the object whose instances are obstacles.
  LinearStepCall(c, r, OfObject(Int(c, 3)));
}
void F_mp_linear_path(const RFunctionCall& c, RValue& r) {
  // The path index comes first, which moves the flag to argument 4.
  LinearPathCall(c, r, CheckAll(Bool(c, 4)));
}
void F_mp_linear_path_object(const RFunctionCall& c, RValue& r) {
  LinearPathCall(c, r, OfObject(Int(c, 4)));
}
void F_mp_potential_settings(const RFunctionCall& c, RValue&) {
  // The settings live in the family, so they apply to every later potential step, path and action.
  Family(c).potential.Set(Real(c, 0), Real(c, 1), Real(c, 2), Bool(c, 3));
}
void F_mp_potential_step(const RFunctionCall& c, RValue& r) {
  PotentialStepCall(c, r, CheckAll(Bool(c, 3)));
}
void F_mp_potential_step_object(const RFunctionCall& c, RValue& r) {
  PotentialStepCall(c, r, OfObject(Int(c, 3)));
}
void F_mp_potential_path(const RFunctionCall& c, RValue& r) {
  // The potential path reads one more argument than the linear one, so its flag is argument 5.
  PotentialPathCall(c, r, CheckAll(Bool(c, 5)));
}
void F_mp_potential_path_object(const RFunctionCall& c, RValue& r) {
  PotentialPathCall(c, r, OfObject(Int(c, 5)));
}

// The step actions: goal (relative to the instance when the relative box is ticked), step
// size, and 0 for solid instances only or 1 for all.
void StepAction(const RFunctionCall& c, RValue& r, bool potential) {
  CInstance* self = Self(c);
  if (!self) return;
  double x = Real(c, 0), y = Real(c, 1);
  // With the relative box ticked, the goal is an offset from the instance. For example, goal (10,
  // 0) with the instance at (100, 50) becomes (110, 50).
  if (Family(c).runtime.event.argument_relative) {
    x += self->x;
    y += self->y;
  }
  // Argument 3 is the all-or-solid flag. The actions have no object form.
  const FreeTest free = MakeFreeTest(c, CheckAll(Bool(c, 3)));
  const bool reached = potential ? PotentialStep(*self, x, y, Real(c, 2), Family(c).potential, free)
                                 : LinearStep(*self, x, y, Real(c, 2), free);
  SetBool(r, reached);
}
void F_action_linear_step(const RFunctionCall& c, RValue& r) {
  StepAction(c, r, false);
}
void F_action_potential_step(const RFunctionCall& c, RValue& r) {
  StepAction(c, r, true);
}

// ---- grids ----

CGrid* GridArg(const RFunctionCall& c) {
  // Gives null for an index that names no grid, and each grid function then does nothing.
  return Family(c).grids.Get(Int(c, 0));
}

void F_mp_grid_create(const RFunctionCall& c, RValue& r) {
  // -1 is set first, so each failure path returns -1.
  r.SetReal(-1);
  // Negative cell counts become 0 instead of failing.
  const int32_t hcells = std::max(Int(c, 2), 0), vcells = std::max(Int(c, 3), 0);
  const int32_t cellwidth = Int(c, 4), cellheight = Int(c, 5);
  if (cellwidth < 1 || cellheight < 1) {
    ReportActionError(c.state, "Grid cells must be at least one pixel wide and high.", false);
    return;
  }
  // The product is taken in 64 bits so that, for example, 100000 × 100000 cannot wrap before it is
  // compared.
  if (int64_t(hcells) * vcells > kMaxGridCells) {
    ReportActionError(c.state, "Grid has too many cells.", false);
    return;
  }
  // An allocation failure is reported like an oversized grid, and r stays -1.
  try {
    // Arguments 0 and 1 are the grid's left and top in the room.
    auto grid =
        std::make_unique<CGrid>(Int(c, 0), Int(c, 1), hcells, vcells, cellwidth, cellheight);
    // The result is the index that the grid table gives the new grid.
    r.SetReal(Family(c).grids.Add(std::move(grid)));
  } catch (const std::bad_alloc&) {
    ReportActionError(c.state, "Grid has too many cells.", false);
  }
}
void F_mp_grid_destroy(const RFunctionCall& c, RValue&) {
  Family(c).grids.Remove(Int(c, 0));
}
void F_mp_grid_clear_all(const RFunctionCall& c, RValue&) {
  // A cell value of 0 is free. The other functions mark cells blocked with -1.
  if (CGrid* g = GridArg(c)) g->SetAll(0);
}
void F_mp_grid_clear_cell(const RFunctionCall& c, RValue&) {
  if (CGrid* g = GridArg(c)) g->SetCell(Int(c, 1), Int(c, 2), 0);
}
void F_mp_grid_add_cell(const RFunctionCall& c, RValue&) {
  // Blocked cells are negative, which is what mp_grid_add_instances and mp_grid_draw test for.
  if (CGrid* g = GridArg(c)) g->SetCell(Int(c, 1), Int(c, 2), -1);
}
void F_mp_grid_clear_rectangle(const RFunctionCall& c, RValue&) {
  if (CGrid* g = GridArg(c)) g->SetRectangle(Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), 0);
}
void F_mp_grid_add_rectangle(const RFunctionCall& c, RValue&) {
  if (CGrid* g = GridArg(c)) g->SetRectangle(Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), -1);
}

// Calls visit(CInstance&) for the live instances an object argument names: self, other, all,
// one instance id, or an object with its descendants.
template <class Visit>
void ForEachNamed(const RFunctionCall& c, int32_t target, Visit visit) {
  // Skips anything that is not a CInstance, as well as instances that are no longer live.
  auto one = [&](CScriptInstance* s) {
    CInstance* inst = dynamic_cast<CInstance*>(s);
    if (inst && inst->IsLive()) visit(*inst);
  };
  // Self and other are resolved without a room.
  if (target == kOwnerSelf) return one(c.self);
  if (target == kOwnerOther) return one(c.other);
  const CRunRoom* room = Family(c).runtime.Room();
  if (!room) return;
  // Values from kFirstInstanceId up are single instance ids.
  if (target >= kFirstInstanceId) return one(room->FindById(target));
  if (target == kOwnerAll) {
    for (int32_t i = 0; i < room->InstanceCount(); ++i) one(room->InstanceAt(i));
    return;
  }
  // Any other negative value names nothing.
  if (target < 0) return;
  // A copy: nothing here changes the lists, but the visit must not depend on that.
  const std::vector<CInstance*> list = room->DescendantInstances(target);
  for (CInstance* inst : list) one(inst);
}

void F_mp_grid_add_instances(const RFunctionCall& c, RValue&) {
  CGrid* g = GridArg(c);
  if (!g) return;
  const bool precise = Bool(c, 2);
  ForEachNamed(c, Int(c, 1), [&](CInstance& inst) {
    // An instance without a mask sprite has no box, so it adds no cells.
    if (!inst.MaskSprite()) return;  // no box, no cells
    int32_t i1, j1, i2, j2;
    // The bounding box is turned into an inclusive range of cells. A false result means the
    // instance adds nothing.
    if (!g->CellRange(inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom, i1, j1, i2,
                      j2))
      return;
    for (int32_t i = i1; i <= i2; ++i) {
      for (int32_t j = j1; j <= j2; ++j) {
        // Cells that are already blocked are skipped, which also saves the precise test.
        if (g->Cell(i, j) < 0) continue;
        if (precise) {
          // Done in doubles so that the arithmetic cannot overflow. The cell spans x1 to x1 +
          // cellwidth - 1 inclusive; for example, left 0, cellwidth 32 and i = 2 give 64 to 95.
          const double x1 = double(g->left) + double(i) * g->cellwidth;
          const double y1 = double(g->top) + double(j) * g->cellheight;
          // In precise mode a cell is blocked only when the instance's mask meets its rectangle,
          // not just its box.
          if (!MeetsRectangle(inst, x1, y1, x1 + g->cellwidth - 1, y1 + g->cellheight - 1, true))
            continue;
        }
        g->SetCell(i, j, -1);
      }
    }
  });
}

void F_mp_grid_path(const RFunctionCall& c, RValue& r) {
  CGrid* g = GridArg(c);
  if (!g) return;
  const int32_t index = Int(c, 1);
  CPath* path = RoutePath(c, index);
  if (!path) return;
  // Arguments 2 to 5 are the start and goal, and argument 6 is passed through as a flag. The
  // result is FindPath's answer as 1 or 0.
  SetBool(r, g->FindPath(Real(c, 2), Real(c, 3), Real(c, 4), Real(c, 5), Bool(c, 6), *path));
  // The family is told after FindPath has written into the path, whatever its result.
  Family(c).PathChanged(index);
}

void F_mp_grid_draw(const RFunctionCall& c, RValue&) {
  CGrid* g = GridArg(c);
  RDrawState& state = Family(c).runtime.DrawState();
  CGraphicsDevice* device = drawing_args::Device(state);
  // The drawing state is fetched first, but nothing is drawn without both a grid and a device.
  if (!g || !device) return;
  for (int32_t i = 0; i < g->hcells; ++i) {
    const double x1 = double(g->left) + double(i) * g->cellwidth;
    for (int32_t j = 0; j < g->vcells; ++j) {
      const double y1 = double(g->top) + double(j) * g->cellheight;
      // The colours are 0xBBGGRR: free cells are drawn green and blocked cells red.
      const int color = g->Cell(i, j) >= 0 ? 0x008000 : 0x0000FF;
      draw_rectangle(*device, x1, y1, x1 + g->cellwidth, y1 + g->cellheight, false, color,
                     state.alpha);
    }
  }
}

// The second field of each row matches the number of arguments the function reads, for example 7
// for mp_grid_path (arguments 0 to 6).
constexpr RFunctionRow kMotionRows[] = {
    {"mp_linear_step", 4, F_mp_linear_step},
    {"mp_linear_step_object", 4, F_mp_linear_step_object},
    {"mp_linear_path", 5, F_mp_linear_path},
    {"mp_linear_path_object", 5, F_mp_linear_path_object},
    {"mp_potential_settings", 4, F_mp_potential_settings},
    {"mp_potential_step", 4, F_mp_potential_step},
    {"mp_potential_step_object", 4, F_mp_potential_step_object},
    {"mp_potential_path", 6, F_mp_potential_path},
    {"mp_potential_path_object", 6, F_mp_potential_path_object},
    {"mp_grid_create", 6, F_mp_grid_create},
    {"mp_grid_destroy", 1, F_mp_grid_destroy},
    {"mp_grid_clear_all", 1, F_mp_grid_clear_all},
    {"mp_grid_clear_cell", 3, F_mp_grid_clear_cell},
    {"mp_grid_add_cell", 3, F_mp_grid_add_cell},
    {"mp_grid_clear_rectangle", 5, F_mp_grid_clear_rectangle},
    {"mp_grid_add_rectangle", 5, F_mp_grid_add_rectangle},
    {"mp_grid_add_instances", 3, F_mp_grid_add_instances},
    {"mp_grid_path", 7, F_mp_grid_path},
    {"mp_grid_draw", 1, F_mp_grid_draw},
    {"action_linear_step", 4, F_action_linear_step},
    {"action_potential_step", 4, F_action_potential_step},
};

}  // namespace

// The family given here is what Family() reads back from every call.
void RegisterMotionFunctions(ScriptState& state, CMotionFamily* family) {
  RegisterFunctions(state, kMotionRows, family);
}

}  // namespace bk
