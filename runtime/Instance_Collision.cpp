/*
 * Collision tests of an instance against another instance, a point, a rectangle, an ellipse or a
 * line all work in two stages. First comes a cheap test against the instance's integer
 * bounding-box fields, as they stand. Then, only when `precise` is set, a query runs on the sprite
 * mask that PlacedMaskOf places in the room. PlacedMaskOf picks the mask image and bundles the box
 * with the rounded position, the sprite origin, the scale and the angle, so the Mask* functions
 * can sample it. Destroyed instances fail every test.
 */
#include "runtime/Instance_Collision.h"

#include <algorithm>
#include <cmath>

#include "script/Variable_Class.h"

namespace bk {

namespace {
// The first coordinate past an inclusive box edge, as a real so that it cannot overflow.
double Edge(int32_t inclusive) {
  // Turns an inclusive right or bottom edge into the open end of a half-open range. For example, a
  // box 10..19 covers [10, 20). For bbox_right = INT32_MAX the result is 2147483648.0 instead of a
  // wrapped integer.
  return double(inclusive) + 1;
}
}  // namespace

// Fails when the mask sprite is missing or has no images or no masks. With separate masks the mask
// follows the whole part of image_index, wrapped into range; otherwise every image shares mask 0.
bool PlacedMaskOf(const CInstance& inst, RPlacedMask& placed) {
  const CSprite* sprite = inst.MaskSprite();
  if (!sprite || sprite->images.empty() || sprite->masks.empty()) return false;
  size_t image = 0;
  if (sprite->separate_masks) {
    int64_t count = int64_t(sprite->masks.size());
    // The C++ % keeps the sign of the dividend, so a negative index gives a negative remainder.
    // For example, with 3 masks and image_index -1.5, floor gives -2 and the remainder is -2; the
    // next line adds 3 to get mask 1.
    int64_t n = int64_t(std::floor(inst.image_index)) % count;
    image = size_t(n < 0 ? n + count : n);
  }
  placed.mask = &sprite->masks[image];
  placed.box = {inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom};
  // The position is rounded to integers, while scale and angle stay real; the origin comes from
  // the mask sprite.
  placed.transform = {RoundInt32(inst.x), RoundInt32(inst.y), sprite->origin_x, sprite->origin_y,
                      inst.image_xscale,  inst.image_yscale,  inst.image_angle};
  return true;
}

bool CollidesWith(const CInstance& self, const CInstance& other, bool precise) {
  // Boxes are inclusive: touching boxes do not overlap. (Compared without adding 1, which
  // would overflow for a box at the edge of the integer range.)
  if (other.bbox_left > self.bbox_right || self.bbox_left > other.bbox_right ||
      other.bbox_top > self.bbox_bottom || self.bbox_top > other.bbox_bottom)
    return false;
  // Checked after the box test, so an instance tested against itself is rejected here rather than
  // reported as overlapping its own box.
  if (&self == &other || self.destroyed || other.destroyed) return false;
  if (!precise) return true;
  RPlacedMask a, b;
  // A precise test needs a mask on both instances; if either has none, there is no collision even
  // when the boxes overlap.
  if (!PlacedMaskOf(self, a) || !PlacedMaskOf(other, b)) return false;
  return MasksCollide(a, b);
}

bool ContainsPoint(const CInstance& inst, double px, double py, bool precise) {
  if (inst.destroyed) return false;
  // The point test is half-open. With box 10..19, px = 19.5 is inside and px = 20 is outside.
  if (!(inst.bbox_left <= px && px < Edge(inst.bbox_right) && inst.bbox_top <= py &&
        py < Edge(inst.bbox_bottom)))
    return false;
  if (!precise) return true;
  RPlacedMask placed;
  return PlacedMaskOf(inst, placed) && MaskMeetsPoint(placed, px, py);
}

bool MeetsRectangle(const CInstance& inst, double x1, double y1, double x2, double y2,
                    bool precise) {
  if (inst.destroyed) return false;
  // Swapping the corners lets callers give them in any order.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // The rectangle includes its own far edges (x2 >= left). So a rectangle 0..10 meets a box whose
  // left edge is 10.
  if (!(x1 < Edge(inst.bbox_right) && x2 >= inst.bbox_left && y1 < Edge(inst.bbox_bottom) &&
        y2 >= inst.bbox_top))
    return false;
  if (!precise) return true;
  RPlacedMask placed;
  return PlacedMaskOf(inst, placed) &&
         MaskMeetsRectangle(placed, RoundInt32(x1), RoundInt32(y1), RoundInt32(x2), RoundInt32(y2));
}

bool MeetsEllipse(const CInstance& inst, double x1, double y1, double x2, double y2, bool precise) {
  if (inst.destroyed) return false;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (!(x1 < Edge(inst.bbox_right) && x2 >= inst.bbox_left && y1 < Edge(inst.bbox_bottom) &&
        y2 >= inst.bbox_top))
    return false;
  // When the ellipse has zero width or height after rounding, it is tested as a rectangle. This
  // also keeps rx or ry at 268 from being zero.
  if (RoundInt32(x1) == RoundInt32(x2) || RoundInt32(y1) == RoundInt32(y2))
    return MeetsRectangle(inst, x1, y1, x2, y2, precise);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  auto inside = [&](double px, double py) {
    double dx = (px - cx) / rx, dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1;
  };
  // The ellipse can only meet the box if its centre column or row crosses the box, or if a box
  // corner lies inside it. Example: for ellipse 0..10 (centre 5,5, radii 5) and box 9..20, the
  // centre is outside the box's columns and rows. Corner (9,9) gives 0.8² + 0.8² = 1.28 > 1, and
  // the other corners are farther away, so the test fails.
  bool candidate =
      (inst.bbox_left <= cx && cx <= inst.bbox_right) ||
      (inst.bbox_top <= cy && cy <= inst.bbox_bottom) || inside(inst.bbox_left, inst.bbox_top) ||
      inside(inst.bbox_right, inst.bbox_top) || inside(inst.bbox_left, inst.bbox_bottom) ||
      inside(inst.bbox_right, inst.bbox_bottom);
  if (!candidate) return false;
  if (!precise) return true;
  RPlacedMask placed;
  return PlacedMaskOf(inst, placed) && MaskMeetsEllipse(placed, x1, y1, x2, y2);
}

bool MeetsLine(const CInstance& inst, double x1, double y1, double x2, double y2, bool precise) {
  if (inst.destroyed) return false;
  if (!(std::min(x1, x2) < Edge(inst.bbox_right) && std::max(x1, x2) >= inst.bbox_left &&
        std::min(y1, y2) < Edge(inst.bbox_bottom) && std::max(y1, y2) >= inst.bbox_top))
    return false;
  // Orders the endpoints left to right. y is swapped along with x, so the segment stays the same.
  if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
  // Clip to the box's columns, following the line.
  const double left = inst.bbox_left, right = Edge(inst.bbox_right);
  // A vertical line needs no clipping; the box test above already put its x inside the columns.
  if (x1 != x2) {
    double slope = (y2 - y1) / (x2 - x1);
    // Slides each end along the line onto the box's column edges. Example: line (0,0)-(20,10)
    // against box columns 10..14 (open edge 15) has slope 0.5. The start moves to (10,5) and the
    // end to (15,7.5).
    if (x1 < left) y1 += (left - x1) * slope, x1 = left;
    if (x2 > right) y2 -= (x2 - right) * slope, x2 = right;
  }
  const double top = inst.bbox_top, bottom = Edge(inst.bbox_bottom);
  // After clipping, the line misses when both ends lie above the top or both lie at or below the
  // open bottom edge.
  if ((y1 < top && y2 < top) || (y1 >= bottom && y2 >= bottom)) return false;
  if (!precise) return true;
  RPlacedMask placed;
  return PlacedMaskOf(inst, placed) &&
         MaskMeetsLine(placed, RoundInt32(x1), RoundInt32(y1), RoundInt32(x2), RoundInt32(y2));
}

bool CollisionMeet(const CInstance& p, const CInstance& q) {
  // Repeats the self and destroyed checks before the precise CollidesWith; CollidesWith makes the
  // same checks after its box test.
  return &p != &q && !p.destroyed && !q.destroyed && CollidesWith(p, q, true);
}

}  // namespace bk
