// Room functions: queries, and rooms added, duplicated, assigned and changed while the game
// runs. They change the room as stored: a room plays as changed when it is next entered
// afresh, and the room being played keeps its live state.
#include <algorithm>

#include "runtime/Function_Resource_Util.h"
#include "runtime/Function_Room_Draw.h"

namespace bk::resfn {

namespace {

// Holds the room functions that the script runtime reaches through RoomRows; each takes its
// arguments from an RFunctionCall and finds the room by the index in its first argument. Setters
// write straight into the stored CRoom and do nothing when that index finds no room. Adding and
// duplicating go through AddResource with the kNewRoom name. After each change to a room's
// instance list, BuildObjectTables runs with the current objects. Instance and tile ids come from
// counters kept on the runtime, not on the room.
constexpr char kNewRoom[] = "__newroom";

// Null when the index in argument arg names no room; the callers below check for null before
// touching a room.
CRoom* RoomAt(const RFunctionCall& c, int arg) {
  return Res(c).rooms.Get(Int(c, arg));
}

void F_room_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).rooms, r);
}
void F_room_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(RoomAt(c, 0) != nullptr);
}

void F_room_set_width(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) room->width = Int(c, 1);
}
void F_room_set_height(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) room->height = Int(c, 1);
}
void F_room_set_caption(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) room->caption = std::string(String(c, 1));
}
void F_room_set_persistent(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) room->persistent = Bool(c, 1);
}
void F_room_set_code(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) room->creation_code = std::string(String(c, 1));
}
void F_room_set_background_color(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) {
    room->background_color = Int(c, 1);
    room->draw_background_color = Bool(c, 2);
  }
}

// (ind, layer, visible, foreground, background, x, y, htiled, vtiled, hspeed, vspeed, alpha)
void F_room_set_background(const RFunctionCall& c, RValue&) {
  CRoom* room = RoomAt(c, 0);
  const int32_t i = Int(c, 1);
  // The layer index must lie in 0..kRoomLayers-1; a bad index or a missing room leaves everything
  // unchanged.
  if (!room || i < 0 || i >= kRoomLayers) return;
  CBack& layer = room->backgrounds[size_t(i)];
  layer.visible = Bool(c, 2);
  layer.foreground = Bool(c, 3);
  layer.background = Int(c, 4);
  layer.x = Real(c, 5);
  layer.y = Real(c, 6);
  layer.tile_horizontally = Bool(c, 7);
  layer.tile_vertically = Bool(c, 8);
  layer.horizontal_speed = Real(c, 9);
  layer.vertical_speed = Real(c, 10);
  layer.alpha = Real(c, 11);
}

// (ind, view, visible, xview, yview, wview, hview, xport, yport, wport, hport, hborder,
// vborder, hspeed, vspeed, object)
void F_room_set_view(const RFunctionCall& c, RValue&) {
  CRoom* room = RoomAt(c, 0);
  const int32_t i = Int(c, 1);
  // Same guard for views against kRoomViews; unlike the layer setter, every view field, the
  // followed object included, is read with Int.
  if (!room || i < 0 || i >= kRoomViews) return;
  CView& v = room->views[size_t(i)];
  v.visible = Bool(c, 2);
  v.view_x = Int(c, 3);
  v.view_y = Int(c, 4);
  v.view_width = Int(c, 5);
  v.view_height = Int(c, 6);
  v.port_x = Int(c, 7);
  v.port_y = Int(c, 8);
  v.port_width = Int(c, 9);
  v.port_height = Int(c, 10);
  v.horizontal_border = Int(c, 11);
  v.vertical_border = Int(c, 12);
  v.horizontal_speed = Int(c, 13);
  v.vertical_speed = Int(c, 14);
  v.object = Int(c, 15);
}

void F_room_set_view_enabled(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) room->views_enabled = Bool(c, 1);
}

void F_room_add(const RFunctionCall& c, RValue& r) {
  CRoom room;
  // An empty new room still has its object tables built, against the objects as they stand now.
  room.BuildObjectTables(Res(c).objects);
  r.SetReal(AddResource(RT(c), Res(c).rooms, kNewRoom, std::move(room)));
}

void F_room_duplicate(const RFunctionCall& c, RValue& r) {
  // -1 stays the result whenever the source room is missing.
  r.SetReal(-1);
  const CRoom* room = RoomAt(c, 0);
  if (!room) {
    Error(c, "Trying to duplicate non-existing room.");
    return;
  }
  r.SetReal(AddResource(RT(c), Res(c).rooms, kNewRoom, CRoom(*room)));
}

void F_room_assign(const RFunctionCall& c, RValue&) {
  CRoom* target = RoomAt(c, 0);
  const CRoom* from = RoomAt(c, 1);
  if (!target || !from) {
    Error(c, "Error assigning a room.");
    return;
  }
  // Assigning a room to itself is skipped and leaves it untouched.
  if (target != from) *target = *from;
}

// Places an instance of an object; the result is the new instance's id (0 when the room
// does not exist).
void F_room_instance_add(const RFunctionCall& c, RValue& r) {
  CRoom* room = RoomAt(c, 0);
  if (!room) return;
  RRoomInstance inst;
  inst.x = Real(c, 1);
  inst.y = Real(c, 2);
  inst.object = Int(c, 3);
  // The runtime-wide counter is incremented before use: with last_instance_id at 100 the new
  // instance gets 101, and the counter stays at 101 for the next caller.
  inst.id = ++RT(c).g.last_instance_id;
  room->instances.push_back(std::move(inst));
  // Rebuilt after the push, as in room_add and room_instance_clear, so the tables are built with
  // the new instance in the list.
  room->BuildObjectTables(Res(c).objects);
  // The id is read back from the stored element, because inst has been moved into the vector.
  r.SetReal(room->instances.back().id);
}

void F_room_instance_clear(const RFunctionCall& c, RValue&) {
  if (CRoom* room = RoomAt(c, 0)) {
    room->instances.clear();
    room->BuildObjectTables(Res(c).objects);
  }
}

// (ind, background, left, top, width, height, x, y, depth[, xscale, yscale, alpha]): the
// new tile's id, 0 when the room does not exist.
void AddTile(const RFunctionCall& c, RValue& r, bool ext) {
  CRoom* room = RoomAt(c, 0);
  if (!room) return;
  RTile tile;
  tile.background = Int(c, 1);
  tile.left = Int(c, 2);
  tile.top = Int(c, 3);
  tile.width = Int(c, 4);
  tile.height = Int(c, 5);
  tile.x = Real(c, 6);
  tile.y = Real(c, 7);
  tile.depth = Real(c, 8);
  // Without ext, scale and alpha keep RTile's defaults.
  if (ext) {
    tile.x_scale = Real(c, 9);
    tile.y_scale = Real(c, 10);
    tile.alpha = Real(c, 11);
  }
  // The id is taken from the runtime through NextTileId, not from the room's own tiles.
  tile.id = NextTileId(RT(c));
  room->tiles.push_back(tile);
  r.SetReal(tile.id);
}
void F_room_tile_add(const RFunctionCall& c, RValue& r) {
  AddTile(c, r, false);
}
void F_room_tile_add_ext(const RFunctionCall& c, RValue& r) {
  AddTile(c, r, true);
}
void F_room_tile_clear(const RFunctionCall& c, RValue&) {
  // Only the tile list is cleared; no tables are rebuilt here, unlike in room_instance_clear.
  if (CRoom* room = RoomAt(c, 0)) room->tiles.clear();
}

// Each row gives a script-visible name, its argument count and its handler; room_name and
// room_get_name share one handler.
constexpr RFunctionRow kRows[] = {
    {"room_name", 1, F_room_name},
    {"room_exists", 1, F_room_exists},
    {"room_get_name", 1, F_room_name},
    {"room_set_width", 2, F_room_set_width},
    {"room_set_height", 2, F_room_set_height},
    {"room_set_caption", 2, F_room_set_caption},
    {"room_set_persistent", 2, F_room_set_persistent},
    {"room_set_code", 2, F_room_set_code},
    {"room_set_background_color", 3, F_room_set_background_color},
    {"room_set_background", 12, F_room_set_background},
    {"room_set_view", 16, F_room_set_view},
    {"room_set_view_enabled", 2, F_room_set_view_enabled},
    {"room_add", 0, F_room_add},
    {"room_duplicate", 1, F_room_duplicate},
    {"room_assign", 2, F_room_assign},
    {"room_instance_add", 4, F_room_instance_add},
    {"room_instance_clear", 1, F_room_instance_clear},
    {"room_tile_add", 9, F_room_tile_add},
    {"room_tile_add_ext", 12, F_room_tile_add_ext},
    {"room_tile_clear", 1, F_room_tile_clear},
};

}  // namespace

// The table is a static array, so the span stays valid for the whole run.
std::span<const RFunctionRow> RoomRows() {
  return kRows;
}

}  // namespace bk::resfn
