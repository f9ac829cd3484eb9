#include "motion/Path_Follow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bk {

namespace {

// A position past an end, wrapped back into the path by whole lengths: forward runs come
// back past the start, backward runs past the end.
double Wrap(double position, bool forward) {
  double p = position - std::floor(position);
  if (!forward && p == 0) p = 1;
  return p;
}

// The path's offset (x, y) rotated by the orientation and scaled, as the instance sees it.
void Transform(const CInstance& inst, double x, double y, double& ox, double& oy) {
  const double a = inst.path_orientation * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  ox = (c * x + s * y) * inst.path_scale;
  oy = (c * y - s * x) * inst.path_scale;
}

}  // namespace

void PathStart(CInstance& inst, int32_t index, const RPathGeometry* geometry, double speed,
               int32_t endaction, bool absolute) {
  inst.path_index = index;
  if (index < 0) return;
  if (!geometry || !geometry->Followable()) {
    inst.path_index = -1;
    return;
  }
  inst.path_speed = speed;
  inst.path_position = speed >= 0 ? 0 : 1;
  inst.path_positionprevious = inst.path_position;
  inst.path_scale = 1;
  inst.path_orientation = 0;
  inst.path_endaction = endaction;
  if (absolute) {
    const RPathPoint at = geometry->PositionAt(inst.path_position);
    inst.SetPosition(at.x, at.y);
    const RPathPoint first = geometry->Start();
    inst.path_xstart = first.x;
    inst.path_ystart = first.y;
  } else {
    inst.path_xstart = inst.x;
    inst.path_ystart = inst.y;
  }
}

bool PathStep(CInstance& inst, const RPathGeometry* geometry) {
  if (inst.path_index < 0 || !geometry || !geometry->Followable()) return false;
  if (inst.path_speed == 0 || !std::isfinite(inst.path_speed)) return false;
  if (inst.path_scale == 0 || !std::isfinite(inst.path_scale)) return false;
  const double length = geometry->length;
  const double point_speed = geometry->PositionAt(inst.path_position).speed;
  const double advance = inst.path_speed * (point_speed / (100 * inst.path_scale)) / length;
  if (!std::isfinite(advance)) return false;
  double position = inst.path_position + advance;

  // The direction of this step decides which end counts, so a backward run that lands
  // exactly on 0 ends backwards, and a run held still by a point speed of 0 never ends.
  const bool forward = advance > 0;
  const bool ended = (advance > 0 && position >= 1) || (advance < 0 && position <= 0);
  if (ended) {
    switch (inst.path_endaction) {
      case kPathRestart:
        position = Wrap(position, forward);
        break;
      case kPathContinue: {
        const RPathPoint start = geometry->PositionAt(0), end = geometry->PositionAt(1);
        double ox, oy;
        Transform(inst, end.x - start.x, end.y - start.y, ox, oy);
        const double sign = forward ? 1 : -1;
        inst.path_xstart += sign * ox;
        inst.path_ystart += sign * oy;
        position = Wrap(position, forward);
        break;
      }
      case kPathReverse:
        position = std::clamp(forward ? 2 - position : -position, 0.0, 1.0);
        inst.path_speed = -inst.path_speed;
        break;
      default:
        // Stopping sets the position to the path's end whichever way the instance ran, so a
        // backward run that stops is placed on the path's end point.
        position = 1;
        inst.path_index = -1;
        break;
    }
  }
  inst.path_position = position;

  const RPathPoint at = geometry->PositionAt(position);
  const RPathPoint first = geometry->Start();
  double ox, oy;
  Transform(inst, at.x - first.x, at.y - first.y, ox, oy);
  const double x = ox + inst.path_xstart, y = oy + inst.path_ystart;
  inst.SetHspeed(x - inst.x);
  inst.SetVspeed(y - inst.y);
  inst.SetSpeed(0);
  inst.SetPosition(x, y);
  return ended;
}

}  // namespace bk
