// CInstance: one live instance of an object in a room. Position and motion, image and
// bounding box, flags, twelve alarms, path and time line state, and its own variables
// (inherited from CScriptInstance). Coupled fields change only through their setters so
// that speed/direction/hspeed/vspeed stay consistent and the bounding box stays current.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/Resource_Tables.h"
#include "script/Script_State.h"

namespace bk {

constexpr int32_t kAlarmCount = 12;
constexpr int32_t kNoBoundingBox = -100000;

class CInstance;

// Where instances note that their bounding box or position changed, for the room's spatial
// index.
struct RBoxWatch {
  std::vector<CInstance*> moved;
};

// What the room and its spatial index keep with each instance of the room list. It belongs
// to the instance's place in a room, so copying an instance's fields leaves it alone.
// Where the index is noted of changes is the instance's `index_watch`, kept with the fields
// every step reads.
struct RIndexEntry {
  // The position the instance is filed by, and the cell of it (-1: in the index's list of
  // positions too far out or not numbers).
  double filed_x = 0, filed_y = 0;
  int32_t position_cell = -1;
  bool moved = false;       // noted since the index last filed the instance
  bool large = false;       // in the index's list of boxes that cover too many cells
  int32_t room_order = 0;   // place in the room list
  uint32_t list_order = 0;  // place in the order the per-object lists keep
  // The cells the instance is filed under, inclusive (unused when large).
  int32_t cell_x0 = 0, cell_y0 = 0, cell_x1 = -1, cell_y1 = -1;
};

class alignas(64) CInstance final : public CScriptInstance {
 public:
  // Takes the object's sprite, mask, depth and flags, then the defaults, then the position.
  // `resources` must outlive the instance (null: no object or sprite ever exists).
  CInstance(const GameResources* resources, int32_t id, int32_t object_index, double x, double y);

  bool IsLive() const override { return !destroyed && !deactivated; }
  int32_t InstanceId() const override { return id; }

  // Plain fields may be written directly; coupled ones through the setters below. The
  // fields every step reads for every instance come first, grouped by 64-byte line: a step
  // is several passes over all instances, and a pass should touch as few lines as it can.
  // Line 0 (after the base's table pointer and variables): the resources, the index's
  // watch, sprite, mask, object, flags.
 private:
  const GameResources* resources_;

 public:
  // Part of the instance's place in a room, with index_entry: noted here when the box or
  // position changes; null: not indexed.
  RBoxWatch* index_watch = nullptr;
  int32_t sprite_index = -1;
  int32_t mask_index = -1;
  int32_t object_index = -1;
  bool destroyed = false;
  bool deactivated = false;
  bool visible = true;
  bool solid = false;
  // Line 1: position, previous position, speed, path position (all that saving the previous
  // positions reads).
  double x = 0, y = 0;
  double xprevious = 0, yprevious = 0;
  double hspeed = 0, vspeed = 0;
  double path_position = 0, path_positionprevious = 0;
  // Line 2: image and bounding box.
  double image_index = 0;
  double image_speed = 1;
  double image_xscale = 1, image_yscale = 1;
  double image_angle = 0;
  double depth = 0;
  int32_t bbox_left = kNoBoundingBox, bbox_top = kNoBoundingBox;
  int32_t bbox_right = kNoBoundingBox, bbox_bottom = kNoBoundingBox;
  // Line 3: alarms, friction and gravity.
  std::array<int32_t, kAlarmCount> alarm;
  double friction = 0;
  double gravity = 0;
  // Line 4: the spatial index's entry, the id and the path.
  RIndexEntry index_entry;
  int32_t id = 0;
  int32_t path_index = -1;
  // The rest.
  const CObject* object = nullptr;
  double direction = 0;
  double speed = 0;
  double gravity_direction = 270;
  double xstart = 0, ystart = 0;
  double image_alpha = 1;
  uint32_t image_blend = 0xFFFFFF;
  bool persistent = false;
  double path_speed = 0;
  double path_scale = 1;
  double path_orientation = 0;
  int32_t path_endaction = 0;
  double path_xstart = 0, path_ystart = 0;
  int32_t timeline_index = -1;
  double timeline_position = 0;
  double timeline_speed = 1;
  bool timeline_running = false, timeline_loop = false;
  std::string creation_code;

  void SetPosition(double nx, double ny);
  void SetHspeed(double value);
  void SetVspeed(double value);
  void SetSpeed(double value);
  void SetDirection(double value);
  void SetSprite(int32_t index);
  void SetMask(int32_t index);
  void SetXscale(double value);
  void SetYscale(double value);
  void SetAngle(double value);
  void SetObject(int32_t index);
  void MotionAdd(double dir, double len);
  // Alarm by index: outside 0..11 reads -1 and ignores writes.
  int32_t GetAlarm(int32_t index) const;
  void SetAlarm(int32_t index, int32_t value);

  // Once per step: friction, then gravity.
  void ApplyFrictionAndGravity();
  void ComputeBoundingBox();
  // Forgets the instance's place in a room's index and lists.
  void LeaveIndex() {
    index_entry = {};
    index_watch = nullptr;
  }
  // Every field, id included, except the path start; variables by value.
  void Copy(const CInstance& from);

  // Derived values (0 without a sprite).
  const CSprite* Sprite() const;
  int32_t ImageNumber() const;
  double SpriteWidth() const;
  double SpriteHeight() const;
  double SpriteXoffset() const;
  double SpriteYoffset() const;
  // The sprite whose box is used for collisions and outside tests, or null.
  const CSprite* MaskSprite() const;

 private:
  void ComputeBox();
  // Notes the instance with its index when the box differs from the one given or the
  // position from the one it is filed by.
  void NoteBoxChange(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ComputeSpeedDirection();
  void ComputeHvSpeed();
};

// The 64-byte lines of an instance's step fields (see the field order), for
// PrefetchInstance.
enum : uint32_t {
  kLineFlags = 1u << 0,     // resources, index watch, sprite, mask, object, flags
  kLinePosition = 1u << 1,  // position, previous position, speed, path position
  kLineImage = 1u << 2,     // image, depth, bounding box
  kLineAlarms = 1u << 3,    // alarms, friction, gravity
  kLineIndex = 1u << 4,     // the index entry, id, path
};

// Asks the processor to fetch these lines of an instance, for passes over many instances
// whose next ones are known (the room order, sorted by depth, seldom follows the memory
// order, so the processor cannot guess them).
template <uint32_t kLines>
inline void PrefetchInstance(const CInstance* inst) {
  const char* p = reinterpret_cast<const char*>(inst);
  for (uint32_t line = 0; line < 5; ++line)
    if (kLines & (1u << line)) __builtin_prefetch(p + 64 * line);
}

// Rounds a value to an integer when it lies within 0.0001 of one.
double SnapNearInteger(double value);

}  // namespace bk
