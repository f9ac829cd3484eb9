/*
 * Computes linear and potential steps towards a goal, and builds routes by repeating those steps
 * on the instance itself, with a guard that puts it back afterwards. The caller's free test
 * decides what blocks a step. Routes stop when they reach the goal, stall, grow too long or hit
 * kMaxRouteSteps.
 */
#include "motion/Motion_Potential.h"

#include <cmath>
#include <numbers>

#include "script/Function_Math.h"

namespace bk {

namespace {

constexpr double kRad = std::numbers::pi / 180;

// The test v >= 1 is false for NaN, so NaN becomes 1 too.
double AtLeastOne(double v) {
  return v >= 1 ? v : 1;
}

// fmod keeps the sign of a, so -30 stays -30 and the addition turns it into 330.
double Reduce360(double a) {
  a = std::fmod(a, 360);
  return a < 0 ? a + 360 : a;
}

// The angle between two directions, 0..180.
double AngleDifference(double a, double b) {
  // For 350 and 10, |350 - 10| = 340, which folds to 20.
  const double d = std::fabs(Reduce360(a) - Reduce360(b));
  return d > 180 ? 360 - d : d;
}

void MoveTo(CInstance& inst, double x, double y) {
  inst.SetDirection(PointDirection(inst.x, inst.y, x, y));
  inst.SetPosition(x, y);
}

// Saves the instance's position and direction and puts them back on leaving.
struct KeepPlace {
  // The destructor restores place and direction on every return of the route builders, which move
  // the instance step by step while building the route.
  explicit KeepPlace(CInstance& i) : inst(i), x(i.x), y(i.y), direction(i.direction) {}
  ~KeepPlace() {
    inst.SetPosition(x, y);
    inst.SetDirection(direction);
  }
  CInstance& inst;
  double x, y, direction;
};

void StartRoute(CPath& path, const CInstance& inst) {
  path.points.clear();
  path.kind = 0;
  path.closed = false;
  path.points.push_back({inst.x, inst.y, 100});
}

}  // namespace

void RPotentialSettings::Set(double new_maxrot, double new_rotstep, double new_ahead,
                             bool new_onspot) {
  maxrot = AtLeastOne(new_maxrot);
  rotstep = AtLeastOne(new_rotstep);
  ahead = AtLeastOne(new_ahead);
  onspot = new_onspot;
}

bool LinearStep(CInstance& inst, double x, double y, double stepsize, const FreeTest& free) {
  if (inst.x == x && inst.y == y) return true;
  const double dx = x - inst.x, dy = y - inst.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  double nx = x, ny = y;
  bool reached = true;
  // Beyond one step the instance moves stepsize along the line, e.g. from (0,0) towards (30,40)
  // with step 10 it lands on (6,8).
  if (d > stepsize) {
    nx = inst.x + stepsize * dx / d;
    ny = inst.y + stepsize * dy / d;
    reached = false;
  }
  // A blocked position leaves the instance in place, yet reached is still returned, so an occupied
  // goal counts as reached.
  if (free(nx, ny)) MoveTo(inst, nx, ny);
  return reached;
}

bool PotentialStep(CInstance& inst, double x, double y, double stepsize,
                   const RPotentialSettings& s, const FreeTest& free) {
  if (inst.x == x && inst.y == y) return true;
  const double dx = x - inst.x, dy = y - inst.y;
  if (std::sqrt(dx * dx + dy * dy) <= stepsize) {
    if (free(x, y)) MoveTo(inst, x, y);
    return true;
  }
  const double goal = PointDirection(inst.x, inst.y, x, y);
  // A candidate must lie within maxrot of the current facing and be free both `ahead` steps out
  // and one step out. y grows downwards, hence the minus on the sine.
  auto attempt = [&](double a) {
    if (AngleDifference(a, inst.direction) > s.maxrot) return false;
    const double c = std::cos(a * kRad), sn = std::sin(a * kRad);
    if (!free(inst.x + c * stepsize * s.ahead, inst.y - sn * stepsize * s.ahead)) return false;
    const double nx = inst.x + c * stepsize, ny = inst.y - sn * stepsize;
    if (!free(nx, ny)) return false;
    inst.SetDirection(a);
    inst.SetPosition(nx, ny);
    return true;
  };
  // Directions are tried nearest first, goal-step before goal+step, e.g. with rotstep 10: goal,
  // goal, goal-10, goal+10 and so on. A successful move still returns false because the goal is
  // not reached.
  for (double step = 0; step < 180; step += s.rotstep)
    if (attempt(goal - step) || attempt(goal + step)) return false;
  // No direction worked, so the instance turns by maxrot and a later step may find an opening.
  if (s.onspot) inst.SetDirection(inst.direction + s.maxrot);
  return false;
}

bool LinearPath(CInstance& inst, CPath& path, double x, double y, double stepsize,
                const FreeTest& free) {
  if (!(stepsize > 0)) return false;
  KeepPlace keep(inst);
  StartRoute(path, inst);
  for (int32_t n = 0; n < kMaxRouteSteps; ++n) {
    const double ox = inst.x, oy = inst.y;
    if (LinearStep(inst, x, y, stepsize, free)) {
      path.points.push_back({x, y, 100});
      return true;
    }
    // No movement means the straight line is blocked; the linear mode has no other way, so the
    // route fails.
    if (inst.x == ox && inst.y == oy) return false;
    path.points.push_back({inst.x, inst.y, 100});
  }
  return false;
}

bool PotentialPath(CInstance& inst, CPath& path, double x, double y, double stepsize, double factor,
                   const RPotentialSettings& s, const FreeTest& free) {
  if (!(factor >= 1) || !(stepsize > 0)) return false;
  const double limit = factor * std::hypot(x - inst.x, y - inst.y);
  KeepPlace keep(inst);
  StartRoute(path, inst);
  // Turning on the spot a whole circle brings the instance back to where it was, facing the
  // same way: from there it would only go round again.
  const int32_t hopeless = s.onspot ? int32_t(std::ceil(360 / s.maxrot)) + 1 : 1;
  // Counts consecutive steps without movement. With onspot and maxrot 30, hopeless is ceil(12) + 1
  // = 13 tries.
  int32_t still = 0;
  double length = 0;
  for (int32_t n = 0; n < kMaxRouteSteps; ++n) {
    const double ox = inst.x, oy = inst.y;
    if (PotentialStep(inst, x, y, stepsize, s, free)) {
      path.points.push_back({x, y, 100});
      return true;
    }
    path.points.push_back({inst.x, inst.y, 100});
    if (inst.x == ox && inst.y == oy) {
      if (++still >= hopeless) return false;
      continue;
    }
    still = 0;
    length += std::hypot(inst.x - ox, inst.y - oy);
    if (length > limit) return false;
  }
  return false;
}

}  // namespace bk
