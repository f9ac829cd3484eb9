/*
 * Reads and writes a room record field by field in a fixed order, derives the scales of stretched
 * background layers from the backgrounds already loaded, and indexes the room's placed instances
 * by object and by ancestor object. Read must be given the background and object tables loaded
 * before the rooms, because ApplyStretch and BuildObjectTables look slots up in them. Write always
 * stores every layer slot and every view slot. Positions kept as doubles are rounded back to whole
 * numbers through StoredInt.
 */
#include "resources/Room_Class.h"

#include <cmath>
#include <limits>

namespace bk {
int32_t StoredInt(double v) {
  // NaN is the only value unequal to itself, and it becomes 0. Values at or past either int32
  // bound are clamped before rounding, so 3e9 gives 2147483647 and -1e12 gives INT32_MIN. In
  // range, lrint rounds to nearest, ties to even in the default rounding mode: 2.5 gives 2 and 3.5
  // gives 4.
  if (!(v == v)) return 0;
  if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(std::lrint(v));
}

void CRoom::ApplyStretch(CBack& layer, const ResourceTable<CBackground>& backgrounds_table) const {
  // Both scales are reset first. A layer that is not stretched, or whose background Get gives null
  // for, ends with scale 1 even if it held another scale before.
  layer.x_scale = 1;
  layer.y_scale = 1;
  if (!layer.stretch) return;
  const CBackground* b = backgrounds_table.Get(layer.background);
  if (!b) return;
  // Example: a 640 × 480 room over a 320 × 240 picture gives scales 2 and 2. A picture side of
  // zero keeps that scale at 1, so there is no division by zero.
  if (b->image.width > 0) layer.x_scale = double(width) / b->image.width;
  if (b->image.height > 0) layer.y_scale = double(height) / b->image.height;
}

bool CRoom::Read(CStream& s, const ResourceTable<CBackground>& backgrounds_table,
                 const ResourceTable<CObject>& objects) {
  *this = CRoom();
  // The room is reset to defaults first. Layers and views past the stored counts keep their
  // default values, and a record rejected partway keeps the fields read so far.
  if (s.ReadInteger() != kRoomVersion) return false;
  caption = s.ReadString();
  width = s.ReadInteger();
  height = s.ReadInteger();
  speed = s.ReadInteger();
  persistent = s.ReadBoolean();
  background_color = s.ReadInteger();
  draw_background_color = s.ReadBoolean();
  creation_code = s.ReadString();

  int32_t layers = s.ReadInteger();
  // The count is checked before any layer is read. A count outside 0..8 rejects the record, since
  // the layer array has a fixed size.
  if (layers < 0 || layers > kRoomLayers) return false;
  for (int32_t i = 0; i < layers; ++i) {
    CBack& b = backgrounds[size_t(i)];
    b.visible = s.ReadBoolean();
    b.foreground = s.ReadBoolean();
    b.background = s.ReadInteger();
    b.x = s.ReadInteger();
    b.y = s.ReadInteger();
    b.tile_horizontally = s.ReadBoolean();
    b.tile_vertically = s.ReadBoolean();
    b.horizontal_speed = s.ReadInteger();
    b.vertical_speed = s.ReadInteger();
    b.stretch = s.ReadBoolean();
    // The scales can only be set after stretch is read. The stored x, y and speeds are whole
    // numbers widened into doubles.
    ApplyStretch(b, backgrounds_table);
  }

  views_enabled = s.ReadBoolean();
  int32_t view_count = s.ReadInteger();
  if (view_count < 0 || view_count > kRoomViews) return false;
  for (int32_t i = 0; i < view_count; ++i) {
    CView& v = views[size_t(i)];
    v.visible = s.ReadBoolean();
    for (int32_t* field : {&v.view_x, &v.view_y, &v.view_width, &v.view_height, &v.port_x,
                           &v.port_y, &v.port_width, &v.port_height})
      *field = s.ReadInteger();
    // The angle is not stored. It is set here, between the port fields and the border fields,
    // which follow each other directly in the stream.
    v.angle = 0;
    for (int32_t* field : {&v.horizontal_border, &v.vertical_border, &v.horizontal_speed,
                           &v.vertical_speed, &v.object})
      *field = s.ReadInteger();
  }

  // The count sizes the vector and every entry is then filled in place. The figure handed to
  // ReadCount is 20 for instances and 36 for tiles.
  int32_t instance_count = s.ReadCount(20);
  instances.resize(size_t(instance_count));
  for (RRoomInstance& inst : instances) {
    inst.x = s.ReadInteger();
    inst.y = s.ReadInteger();
    inst.object = s.ReadInteger();
    inst.id = s.ReadInteger();
    inst.creation_code = s.ReadString();
  }

  int32_t tile_count = s.ReadCount(36);
  tiles.resize(size_t(tile_count));
  for (RTile& t : tiles) {
    t.x = s.ReadInteger();
    t.y = s.ReadInteger();
    t.background = s.ReadInteger();
    t.left = s.ReadInteger();
    t.top = s.ReadInteger();
    t.width = s.ReadInteger();
    t.height = s.ReadInteger();
    t.depth = s.ReadInteger();
    t.id = s.ReadInteger();
  }
  // The per-object tables are rebuilt only once every instance is read. A rejected record returns
  // before this point and leaves them empty.
  BuildObjectTables(objects);
  return true;
}

void CRoom::Write(CStream& s) const {
  // All 8 layers and all 8 views are written whatever count was read. A record read with fewer
  // comes back with 8, a count Read accepts.
  s.WriteInteger(kRoomVersion);
  s.WriteString(caption);
  s.WriteInteger(width);
  s.WriteInteger(height);
  s.WriteInteger(speed);
  s.WriteBoolean(persistent);
  s.WriteInteger(background_color);
  s.WriteBoolean(draw_background_color);
  s.WriteString(creation_code);
  s.WriteInteger(kRoomLayers);
  for (const CBack& b : backgrounds) {
    s.WriteBoolean(b.visible);
    s.WriteBoolean(b.foreground);
    s.WriteInteger(b.background);
    // Positions and speeds kept as doubles go through StoredInt, so fractional values are rounded
    // and huge ones are clamped.
    s.WriteInteger(StoredInt(b.x));
    s.WriteInteger(StoredInt(b.y));
    s.WriteBoolean(b.tile_horizontally);
    s.WriteBoolean(b.tile_vertically);
    s.WriteInteger(StoredInt(b.horizontal_speed));
    s.WriteInteger(StoredInt(b.vertical_speed));
    s.WriteBoolean(b.stretch);
  }
  s.WriteBoolean(views_enabled);
  s.WriteInteger(kRoomViews);
  for (const CView& v : views) {
    s.WriteBoolean(v.visible);
    // These 13 integers are the two groups Read takes with the angle between them. They are
    // written in one run because the angle is not stored.
    for (int32_t field : {v.view_x, v.view_y, v.view_width, v.view_height, v.port_x, v.port_y,
                          v.port_width, v.port_height, v.horizontal_border, v.vertical_border,
                          v.horizontal_speed, v.vertical_speed, v.object})
      s.WriteInteger(field);
  }
  // Instances and tiles are written with their counts first, matching the ReadCount reads in Read.
  s.WriteInteger(int32_t(instances.size()));
  for (const RRoomInstance& inst : instances) {
    s.WriteInteger(StoredInt(inst.x));
    s.WriteInteger(StoredInt(inst.y));
    s.WriteInteger(inst.object);
    s.WriteInteger(inst.id);
    s.WriteString(inst.creation_code);
  }
  s.WriteInteger(int32_t(tiles.size()));
  for (const RTile& t : tiles) {
    s.WriteInteger(StoredInt(t.x));
    s.WriteInteger(StoredInt(t.y));
    s.WriteInteger(t.background);
    s.WriteInteger(t.left);
    s.WriteInteger(t.top);
    s.WriteInteger(t.width);
    s.WriteInteger(t.height);
    s.WriteInteger(StoredInt(t.depth));
    s.WriteInteger(t.id);
  }
}

void CRoom::BuildObjectTables(const ResourceTable<CObject>& objects) {
  size_t count = size_t(objects.Count());
  // assign discards the lists of any earlier build and makes one empty list per object slot.
  // Because instances are visited in order, each list holds its positions in ascending order.
  instances_by_object.assign(count, {});
  instances_by_ancestor.assign(count, {});
  for (size_t i = 0; i < instances.size(); ++i) {
    int32_t index = instances[i].object;
    if (index < 0 || size_t(index) >= count) continue;  // no such object: in no list
    instances_by_object[size_t(index)].push_back(int32_t(i));
    // Up the parent chain; a chain that loops back is cut after every object was visited.
    for (size_t steps = 0;
         steps < count && index >= 0 && size_t(index) < count && objects.Exists(index); ++steps) {
      // Example: the instance at position 4 is of object A, whose parent is B, and B's parent is
      // -1. Position 4 goes into instances_by_object[A] and into instances_by_ancestor[A] and [B].
      // The walk stops at a negative or out-of-range parent or at an empty slot.
      instances_by_ancestor[size_t(index)].push_back(int32_t(i));
      index = objects.Get(index)->parent;
    }
  }
}

}  // namespace bk
