// Instance fields, coupled setters, motion and the bounding box.
#include "runtime/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bk {

namespace {
// Factor from degrees to radians.
constexpr double kRad = std::numbers::pi / 180.0;
// Maps any angle into [0, 360): -90 gives 270 and 450 gives 90.
double Wrap360(double d) {
  return d - std::floor(d / 360.0) * 360.0;
}
int32_t RoundBox(double v) {
  return RoundInt32(v);
}
}  // namespace

// Values within 0.0001 of an integer snap to it, so 2.99995 becomes 3 but 2.9998 stays. This
// removes trigonometry noise such as cos(90°) × 4 ≈ 2.4e-16, which becomes 0.
double SnapNearInteger(double value) {
  double r = std::round(value);
  return std::fabs(value - r) < 0.0001 ? r : value;
}

CInstance::CInstance(const GameResources* resources, int32_t new_id, int32_t object_idx, double px,
                     double py)
    : resources_(resources), id(new_id) {
  alarm.fill(-1);
  // SetObject computes a box while x and y still hold their defaults. The ComputeBoundingBox call
  // below redoes it at the real position.
  SetObject(object_idx);
  x = xstart = xprevious = px;
  y = ystart = yprevious = py;
  ComputeBoundingBox();
}

void CInstance::SetPosition(double nx, double ny) {
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  ComputeBoundingBox();
}

void CInstance::ComputeSpeedDirection() {
  if (hspeed != 0) {
    double a = std::atan2(vspeed, hspeed) / kRad;
    // Screen y grows downward, so the angle is negated. hspeed 1 with vspeed -1 gives atan2 = -45,
    // so direction is 45 (up-right); hspeed -1 with vspeed 1 gives 135, so direction is 225.
    direction = a > 0 ? 360 - a : -a;
  } else {
    // With hspeed 0, a positive vspeed means straight down (270), a negative one straight up (90),
    // and standing still gives 0.
    direction = vspeed > 0 ? 270 : vspeed == 0 ? 0 : 90;
  }
  direction = Wrap360(SnapNearInteger(direction));
  speed = SnapNearInteger(std::sqrt(hspeed * hspeed + vspeed * vspeed));
}

void CInstance::ComputeHvSpeed() {
  // The inverse conversion: direction 90 with speed 4 gives hspeed 0 after snapping and vspeed -4.
  hspeed = SnapNearInteger(std::cos(direction * kRad) * speed);
  vspeed = SnapNearInteger(-std::sin(direction * kRad) * speed);
}

void CInstance::SetHspeed(double value) {
  // Each speed setter returns early when the value is unchanged; otherwise the other
  // representation of the motion is recomputed from it.
  if (value == hspeed) return;
  hspeed = value;
  ComputeSpeedDirection();
}

void CInstance::SetVspeed(double value) {
  if (value == vspeed) return;
  vspeed = value;
  ComputeSpeedDirection();
}

void CInstance::SetSpeed(double value) {
  if (value == speed) return;
  speed = value;
  ComputeHvSpeed();
}

void CInstance::SetDirection(double value) {
  // The comparison uses the unwrapped value, so setting 450 while direction holds 90 still
  // recomputes, to the same speeds.
  if (value == direction) return;
  direction = Wrap360(value);
  ComputeHvSpeed();
}

const CSprite* CInstance::Sprite() const {
  return resources_ ? resources_->sprites.Get(sprite_index) : nullptr;
}

void CInstance::SetSprite(int32_t index) {
  sprite_index = index;
  // A frame index beyond the new sprite's images resets to 0. With image_index 4.7 and a 3-image
  // sprite, floor(4.7) = 4 ≥ 3, so it resets. Without a sprite the count is 0, so any non-negative
  // index resets.
  if (std::floor(image_index) >= ImageNumber()) image_index = 0;
  ComputeBoundingBox();
}

void CInstance::SetMask(int32_t index) {
  mask_index = index;
  ComputeBoundingBox();
}

void CInstance::SetXscale(double value) {
  if (value == image_xscale) return;
  image_xscale = value;
  ComputeBoundingBox();
}

void CInstance::SetYscale(double value) {
  if (value == image_yscale) return;
  image_yscale = value;
  ComputeBoundingBox();
}

void CInstance::SetAngle(double value) {
  if (value == image_angle) return;
  image_angle = value;
  ComputeBoundingBox();
}

void CInstance::SetObject(int32_t index) {
  object_index = index;
  object = resources_ ? resources_->objects.Get(index) : nullptr;
  if (object) {
    SetSprite(object->sprite);
    // The mask is assigned directly after SetSprite has already computed a box from the old mask;
    // the final ComputeBoundingBox picks up the new one.
    mask_index = object->mask;
    depth = object->depth;
    solid = object->solid;
    visible = object->visible;
    persistent = object->persistent;
  }
  ComputeBoundingBox();
}

void CInstance::MotionAdd(double dir, double len) {
  hspeed += std::cos(dir * kRad) * len;
  // vspeed is reduced because y grows downward: direction 90 with length 2 lowers vspeed by 2.
  vspeed -= std::sin(dir * kRad) * len;
  ComputeSpeedDirection();
}

int32_t CInstance::GetAlarm(int32_t index) const {
  // An index outside [0, kAlarmCount) reads as -1, and writes to such an index are ignored.
  return index >= 0 && index < kAlarmCount ? alarm[size_t(index)] : -1;
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
  if (index >= 0 && index < kAlarmCount) alarm[size_t(index)] = value;
}

void CInstance::ApplyFrictionAndGravity() {
  if (friction != 0) {
    // Friction pulls speed toward 0 but never past it. Speed 0.3 with friction 0.5 gives n = -0.2,
    // which sets speed to 0, and a speed of 0 is left alone. Gravity is applied after friction.
    double n = speed > 0 ? speed - friction : speed + friction;
    if ((speed > 0 && n < 0) || (speed < 0 && n > 0)) {
      SetSpeed(0);
    } else if (speed != 0) {
      SetSpeed(n);
    }
  }
  if (gravity != 0) MotionAdd(gravity_direction, gravity);
}

const CSprite* CInstance::MaskSprite() const {
  if (!resources_) return nullptr;
  // The mask sprite when mask_index is 0 or more, else the drawn sprite.
  return resources_->sprites.Get(mask_index >= 0 ? mask_index : sprite_index);
}

void CInstance::ComputeBoundingBox() {
  // The old box is kept for comparison only when a watch is attached.
  if (!index_watch) {
    ComputeBox();
    return;
  }
  const int32_t left = bbox_left, top = bbox_top, right = bbox_right, bottom = bbox_bottom;
  ComputeBox();
  NoteBoxChange(left, top, right, bottom);
}

void CInstance::NoteBoxChange(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // An instance is queued once until its moved flag is cleared. A change of x or y from the filed
  // position queues it even when the box stays the same.
  if (index_watch && !index_entry.moved &&
      (left != bbox_left || top != bbox_top || right != bbox_right || bottom != bbox_bottom ||
       x != index_entry.filed_x || y != index_entry.filed_y)) {
    index_entry.moved = true;
    index_watch->moved.push_back(this);
  }
}

namespace {
struct RBox {
  int32_t left, top, right, bottom;
};

// The box of a rotated image: the rectangle around the sprite's box turned about the origin.
// Kept out of line so that the usual unrotated case stays short.
[[gnu::noinline]] RBox RotatedBox(const CSprite& s, double x, double y, double xscale,
                                  double yscale, double angle) {
  const double ox = s.origin_x, oy = s.origin_y;
  const RRect& b = s.bbox;
  // Edges are taken relative to the origin and scaled; the +1 … -1 keeps the right and bottom
  // edges inclusive of their pixels.
  const double l = (std::min(b.left, b.right) - ox) * xscale;
  const double r = (std::max(b.left, b.right) - ox + 1) * xscale - 1;
  const double t = (std::min(b.top, b.bottom) - oy) * yscale;
  const double bo = (std::max(b.top, b.bottom) - oy + 1) * yscale - 1;
  const double c = std::cos(angle * kRad), sn = std::sin(angle * kRad);
  // The scaled edges are rotated, with the sine terms subtracted from y because y grows downward.
  // The min and max of each pair pick the extreme corners; at 90° the top and bottom edges become
  // left and right.
  return {RoundBox(x + std::min(c * l, c * r) + std::min(sn * t, sn * bo)),
          RoundBox(y + std::min(c * t, c * bo) - std::max(sn * l, sn * r)),
          RoundBox(x + std::max(c * l, c * r) + std::max(sn * t, sn * bo)),
          RoundBox(y + std::max(c * t, c * bo) - std::min(sn * l, sn * r))};
}
}  // namespace

void CInstance::ComputeBox() {
  const CSprite* s = MaskSprite();
  if (!s) {
    // With no mask sprite, all four edges take kNoBoundingBox.
    bbox_left = bbox_top = bbox_right = bbox_bottom = kNoBoundingBox;
    return;
  }
  if (image_angle != 0) [[unlikely]] {
    const RBox box = RotatedBox(*s, x, y, image_xscale, image_yscale, image_angle);
    bbox_left = box.left;
    bbox_top = box.top;
    bbox_right = box.right;
    bbox_bottom = box.bottom;
    return;
  }
  const double ox = s->origin_x, oy = s->origin_y;
  const RRect& b = s->bbox;
  bbox_left = RoundBox((b.left - ox) * image_xscale + x);
  // Bbox 0..15 with origin 0, xscale 2 and x 100 gives 100..131. With xscale -1 it gives 100 and
  // 83, which the swap below orders as 83..100.
  bbox_right = RoundBox((b.right - ox + 1) * image_xscale + x - 1);
  if (bbox_right < bbox_left) std::swap(bbox_left, bbox_right);
  bbox_top = RoundBox((b.top - oy) * image_yscale + y);
  bbox_bottom = RoundBox((b.bottom - oy + 1) * image_yscale + y - 1);
  if (bbox_bottom < bbox_top) std::swap(bbox_top, bbox_bottom);
}

void CInstance::Copy(const CInstance& from) {
  // Path start, resources (unless null here) and index bookkeeping belong to this instance and
  // survive the copy. The old box lets NoteBoxChange tell the watch when the copy moved it.
  const double keep_px = path_xstart, keep_py = path_ystart;
  const GameResources* keep_res = resources_;
  const RIndexEntry keep_entry = index_entry;
  RBoxWatch* const keep_watch = index_watch;
  const int32_t left = bbox_left, top = bbox_top, right = bbox_right, bottom = bbox_bottom;
  // Every field is a value; the variable store copies by value too.
  *this = from;
  resources_ = keep_res ? keep_res : from.resources_;
  path_xstart = keep_px;
  path_ystart = keep_py;
  index_entry = keep_entry;
  index_watch = keep_watch;
  NoteBoxChange(left, top, right, bottom);
}

int32_t CInstance::ImageNumber() const {
  const CSprite* s = Sprite();
  return s ? s->ImageCount() : 0;
}
double CInstance::SpriteWidth() const {
  const CSprite* s = Sprite();
  // Sizes and offsets are scaled by image_xscale and image_yscale, so a negative scale gives a
  // negative value; without a sprite they are 0.
  return s ? s->Width() * image_xscale : 0;
}
double CInstance::SpriteHeight() const {
  const CSprite* s = Sprite();
  return s ? s->Height() * image_yscale : 0;
}
double CInstance::SpriteXoffset() const {
  const CSprite* s = Sprite();
  return s ? s->origin_x * image_xscale : 0;
}
double CInstance::SpriteYoffset() const {
  const CSprite* s = Sprite();
  return s ? s->origin_y * image_yscale : 0;
}

}  // namespace bk
