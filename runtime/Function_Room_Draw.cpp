/*
 * Implements the screen, transition and tile functions and registers them as one table with the
 * runtime as each call's data. Screen functions reach the device only through Graphics, which
 * gives null when there is no display that is ready, so those calls skip their device work without
 * one. Tile functions work on the tiles vector of the current room's settings and look tiles up by
 * a linear search over ids. Lookups by point first call sort_tiles on that vector, which can
 * reorder it, and then take the first match. New tile ids come from NextTileId, which seeds itself
 * from the room resources on its first use.
 */
#include "runtime/Function_Room_Draw.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "graphics/Graphics_Main.h"
#include "platform/Platform_Files.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"

namespace bk {
namespace {

using namespace args;

// Floor for generated tile ids. When no room resource holds a higher id, the first tile added at
// run time gets 10000001.
constexpr int32_t kFirstTileId = 10000000;

// The data pointer is the CRuntime given at registration, not a resource family.
CRuntime& RT(const RFunctionCall& c) {
  return *static_cast<CRuntime*>(c.data);
}

// Null both when the front end has no graphics and when its device is not ready; callers take null
// to mean there is no display.
CGraphics* Graphics(const RFunctionCall& c) {
  CGraphics* g = RT(c).FrontEnd().Graphics();
  return g && g->device.ready() ? g : nullptr;
}

// ---------------------------------------------------------------- screen

void F_set_synchronization(const RFunctionCall& c, RValue&) {
  if (CGraphics* g = Graphics(c)) g->device.set_synchronization(Bool(c, 0));
}

void F_set_automatic_draw(const RFunctionCall& c, RValue&) {
  // The flag is kept in the runtime state whether or not a display exists; the device is told only
  // when one is ready.
  RT(c).g.automatic_draw = Bool(c, 0);
  if (CGraphics* g = Graphics(c)) g->device.set_automatic_draw(Bool(c, 0));
}

void F_screen_redraw(const RFunctionCall& c, RValue&) {
  CRuntime& rt = RT(c);
  // The room is drawn and presented, and then begin_scene opens a new scene so that drawing later
  // in the step goes to it. Without a display only the drawing and presenting run.
  rt.DrawRoom();
  rt.FrontEnd().Present();
  if (CGraphics* g = Graphics(c)) g->device.begin_scene();
}

void F_screen_refresh(const RFunctionCall& c, RValue&) {
  // Presents what is already drawn, without drawing the room again.
  RT(c).FrontEnd().Present();
}

void F_screen_wait_vsync(const RFunctionCall& c, RValue&) {
  if (CGraphics* g = Graphics(c)) wait_vertical_blank(*g);
}

// Compares the last four characters without regard to case, so "shot.PNG" gives true and any name
// shorter than four characters gives false. The cast to unsigned char keeps tolower defined for
// bytes above 127.
bool EndsWithPng(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".png";
}

// A rectangle of the used back buffer to a file: PNG with opaque alpha for a ".png" name,
// a Windows bitmap for any other.
void SaveScreen(const RFunctionCall& c, int x, int y, int w, int h) {
  const std::string_view name = String(c, 0);
  if (name.empty()) {
    ReportActionError(c.state, "Trying to save screen to empty image file name.", false);
    return;
  }
  CGraphics* g = Graphics(c);
  if (!g) return;
  // The device encodes the rectangle itself; the last argument selects PNG. If the encoding comes
  // back empty, or platform::HostPath cannot map the name, no file is written.
  const std::vector<uint8_t> data = g->device.screen_file(x, y, w, h, EndsWithPng(name));
  const auto path = platform::HostPath(name);
  if (data.empty() || !path) return;
  WriteWholeFile(*path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void F_screen_save(const RFunctionCall& c, RValue&) {
  CGraphics* g = Graphics(c);
  // Saves the whole back buffer. Without a display the size is 0 × 0, but SaveScreen checks the
  // name before the display, so an empty name is reported either way.
  SaveScreen(c, 0, 0, g ? g->device.backbuffer_width() : 0, g ? g->device.backbuffer_height() : 0);
}

void F_screen_save_part(const RFunctionCall& c, RValue&) {
  // Argument 0 is the file name and arguments 1 to 4 are the rectangle's x, y, w and h.
  SaveScreen(c, Int(c, 1), Int(c, 2), Int(c, 3), Int(c, 4));
}

void F_draw_getpixel(const RFunctionCall& c, RValue& r) {
  CGraphics* g = Graphics(c);
  // Gives 0 when there is no display.
  r.SetReal(g ? g->device.get_pixel(Int(c, 0), Int(c, 1)) : 0);
}

// ---------------------------------------------------------------- transitions

void F_transition_define(const RFunctionCall& c, RValue&) {
  int32_t code = -1;
  const std::string name(String(c, 1));
  // The script name is resolved to code first. If FindFunction fails, no transition is defined.
  if (!FindFunction(c.state, name, code)) return;
  RT(c).RoomDrawing().transitions.transition_define(Int(c, 0), code, name);
}

void F_transition_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).RoomDrawing().transitions.transition_exists(Int(c, 0)));
}

// ---------------------------------------------------------------- tiles

std::vector<RTile>* Tiles(const RFunctionCall& c) {
  // Null when there is no current room. Every tile function then behaves as if no tile exists.
  CRunRoom* room = RT(c).Room();
  return room ? &room->settings.tiles : nullptr;
}

// Scans the room's tiles linearly and returns the first with that id, so each getter and setter
// costs one pass over the tiles.
RTile* Tile(const RFunctionCall& c, int32_t id) {
  std::vector<RTile>* tiles = Tiles(c);
  if (!tiles) return nullptr;
  for (RTile& t : *tiles)
    if (t.id == id) return &t;
  return nullptr;
}

// Whether the unscaled rectangle of a tile holds the point (left and top inclusive).
bool Holds(const RTile& t, double x, double y) {
  // Scale is ignored. A tile at x 32 with width 16 holds x from 32 up to, but not including, 48.
  return x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height;
}

// The first tile, deepest first, that holds the point and passes `take`.
template <typename F>
int32_t FindTile(const RFunctionCall& c, double x, double y, F take) {
  std::vector<RTile>* tiles = Tiles(c);
  if (!tiles) return -1;
  // The room's vector is sorted in place before the scan, so the first tile that passes `take` and
  // holds the point is the one returned. Returns -1 when there is no room or no tile matches.
  sort_tiles(*tiles);
  for (const RTile& t : *tiles)
    if (take(t) && Holds(t, x, y)) return t.id;
  return -1;
}

void DeleteTile(const RFunctionCall& c, int32_t id) {
  std::vector<RTile>* tiles = Tiles(c);
  if (!tiles) return;
  // Only the first tile with the id is erased. An id of no tile, such as the -1 that FindTile
  // gives on a miss, erases nothing.
  auto it = std::find_if(tiles->begin(), tiles->end(), [id](const RTile& t) { return t.id == id; });
  if (it != tiles->end()) tiles->erase(it);
}

// Getters: 0 for a tile that does not exist.
#define TILE_GET(name, expr)                                  \
  void F_##name(const RFunctionCall& c, RValue& r) {          \
    if (const RTile* t = Tile(c, Int(c, 0))) r.SetReal(expr); \
  }
// Each line expands to one F_ function that reads the tile named by argument 0. visible is
// returned as 1 or 0.
TILE_GET(tile_get_x, t->x)
TILE_GET(tile_get_y, t->y)
TILE_GET(tile_get_left, t->left)
TILE_GET(tile_get_top, t->top)
TILE_GET(tile_get_width, t->width)
TILE_GET(tile_get_height, t->height)
TILE_GET(tile_get_depth, t->depth)
TILE_GET(tile_get_visible, t->visible ? 1 : 0)
TILE_GET(tile_get_xscale, t->x_scale)
TILE_GET(tile_get_yscale, t->y_scale)
TILE_GET(tile_get_blend, t->blend)
TILE_GET(tile_get_alpha, t->alpha)
TILE_GET(tile_get_background, t->background)
#undef TILE_GET

// Setters: nothing happens for a tile that does not exist.
#define TILE_SET(name, stmt)                       \
  void F_##name(const RFunctionCall& c, RValue&) { \
    if (RTile* t = Tile(c, Int(c, 0))) {           \
      stmt;                                        \
    }                                              \
  }
TILE_SET(tile_set_visible, t->visible = Bool(c, 1))
TILE_SET(tile_set_region, t->left = Int(c, 1); t->top = Int(c, 2); t->width = Int(c, 3);
         t->height = Int(c, 4))
TILE_SET(tile_set_position, t->x = Real(c, 1); t->y = Real(c, 2))
TILE_SET(tile_set_depth, t->depth = Real(c, 1))
TILE_SET(tile_set_scale, t->x_scale = Real(c, 1); t->y_scale = Real(c, 2))
TILE_SET(tile_set_blend, t->blend = Int(c, 1))
TILE_SET(tile_set_alpha, t->alpha = Real(c, 1))
#undef TILE_SET

void F_tile_set_background(const RFunctionCall& c, RValue&) {
  RTile* t = Tile(c, Int(c, 0));
  const int32_t background = Int(c, 1);
  // Written out instead of using TILE_SET because the background index must exist in the
  // backgrounds table. An unknown index leaves the tile unchanged.
  if (t && RT(c).res.backgrounds.Exists(background)) t->background = background;
}

void F_tile_add(const RFunctionCall& c, RValue& r) {
  // -1 is set first so that every early return reports failure.
  r.SetReal(-1);
  std::vector<RTile>* tiles = Tiles(c);
  const int32_t background = Int(c, 0);
  // Fails when there is no current room or when the background does not exist.
  if (!tiles || !RT(c).res.backgrounds.Exists(background)) return;
  // Fields not set below keep RTile's defaults.
  RTile t;
  t.background = background;
  t.left = Int(c, 1);
  t.top = Int(c, 2);
  t.width = Int(c, 3);
  t.height = Int(c, 4);
  t.x = Real(c, 5);
  t.y = Real(c, 6);
  t.depth = Real(c, 7);
  t.id = NextTileId(RT(c));
  // The tile is appended at the end; it takes its sorted place only when a point lookup next sorts
  // the vector.
  tiles->push_back(t);
  r.SetReal(t.id);
}

void F_tile_find(const RFunctionCall& c, RValue& r) {
  const bool foreground = Bool(c, 2);
  // The point is rounded to integers before the search. A true third argument takes tiles with
  // depth below 0 (for example -5); false takes depth 0 and above.
  r.SetReal(
      FindTile(c, RoundInt32(Real(c, 0)), RoundInt32(Real(c, 1)),
               [foreground](const RTile& t) { return foreground ? t.depth < 0 : t.depth >= 0; }));
}

void F_tile_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(Tile(c, Int(c, 0)) != nullptr);
}
void F_tile_delete(const RFunctionCall& c, RValue&) {
  DeleteTile(c, Int(c, 0));
}

void F_tile_delete_at(const RFunctionCall& c, RValue&) {
  const bool foreground = Bool(c, 2);
  // Deletes the tile found at the point. A miss gives -1, which deletes nothing.
  DeleteTile(
      c, FindTile(c, RoundInt32(Real(c, 0)), RoundInt32(Real(c, 1)), [foreground](const RTile& t) {
        return foreground ? t.depth < 0 : t.depth >= 0;
      }));
}

// Every tile of the layer at `depth`.
template <typename F>
void ForLayer(const RFunctionCall& c, double depth, F f) {
  // Depth is matched with exact equality, so layer 1000 holds tiles at depth 1000.0 and not one at
  // 1000.5.
  if (std::vector<RTile>* tiles = Tiles(c))
    for (RTile& t : *tiles)
      if (t.depth == depth) f(t);
}

void F_tile_layer_hide(const RFunctionCall& c, RValue&) {
  ForLayer(c, Real(c, 0), [](RTile& t) { t.visible = false; });
}
void F_tile_layer_show(const RFunctionCall& c, RValue&) {
  ForLayer(c, Real(c, 0), [](RTile& t) { t.visible = true; });
}
void F_tile_layer_delete(const RFunctionCall& c, RValue&) {
  const double depth = Real(c, 0);
  if (std::vector<RTile>* tiles = Tiles(c))
    std::erase_if(*tiles, [depth](const RTile& t) { return t.depth == depth; });
}
void F_tile_layer_shift(const RFunctionCall& c, RValue&) {
  // Only the positions move; each tile's region within its background is left as it is.
  const double dx = Real(c, 1), dy = Real(c, 2);
  ForLayer(c, Real(c, 0), [dx, dy](RTile& t) {
    t.x += dx;
    t.y += dy;
  });
}
void F_tile_layer_depth(const RFunctionCall& c, RValue&) {
  const double depth = Real(c, 1);
  // Gives every tile of the layer the new depth, which merges it with any tiles already at that
  // depth.
  ForLayer(c, Real(c, 0), [depth](RTile& t) { t.depth = depth; });
}

// The layer's tile at a point: the first in drawing order whose unscaled rectangle holds it.
int32_t LayerTileAt(const RFunctionCall& c) {
  // Arguments are depth, x and y, in that order.
  const double depth = Real(c, 0);
  return FindTile(c, RoundInt32(Real(c, 1)), RoundInt32(Real(c, 2)),
                  [depth](const RTile& t) { return t.depth == depth; });
}
void F_tile_layer_find(const RFunctionCall& c, RValue& r) {
  r.SetReal(LayerTileAt(c));
}
void F_tile_layer_delete_at(const RFunctionCall& c, RValue&) {
  DeleteTile(c, LayerTileAt(c));
}

// Each row gives the script name, the argument count and the handler.
constexpr RFunctionRow kRoomDrawRows[] = {
    {"set_synchronization", 1, F_set_synchronization},
    {"set_automatic_draw", 1, F_set_automatic_draw},
    {"screen_redraw", 0, F_screen_redraw},
    {"screen_refresh", 0, F_screen_refresh},
    {"screen_wait_vsync", 0, F_screen_wait_vsync},
    {"screen_save", 1, F_screen_save},
    {"screen_save_part", 5, F_screen_save_part},
    {"draw_getpixel", 2, F_draw_getpixel},
    {"transition_define", 2, F_transition_define},
    {"transition_exists", 1, F_transition_exists},
    {"tile_get_x", 1, F_tile_get_x},
    {"tile_get_y", 1, F_tile_get_y},
    {"tile_get_left", 1, F_tile_get_left},
    {"tile_get_top", 1, F_tile_get_top},
    {"tile_get_width", 1, F_tile_get_width},
    {"tile_get_height", 1, F_tile_get_height},
    {"tile_get_depth", 1, F_tile_get_depth},
    {"tile_get_visible", 1, F_tile_get_visible},
    {"tile_get_xscale", 1, F_tile_get_xscale},
    {"tile_get_yscale", 1, F_tile_get_yscale},
    {"tile_get_blend", 1, F_tile_get_blend},
    {"tile_get_alpha", 1, F_tile_get_alpha},
    {"tile_get_background", 1, F_tile_get_background},
    {"tile_set_visible", 2, F_tile_set_visible},
    {"tile_set_background", 2, F_tile_set_background},
    {"tile_set_region", 5, F_tile_set_region},
    {"tile_set_position", 3, F_tile_set_position},
    {"tile_set_depth", 2, F_tile_set_depth},
    {"tile_set_scale", 3, F_tile_set_scale},
    {"tile_set_blend", 2, F_tile_set_blend},
    {"tile_set_alpha", 2, F_tile_set_alpha},
    {"tile_add", 8, F_tile_add},
    {"tile_find", 3, F_tile_find},
    {"tile_exists", 1, F_tile_exists},
    {"tile_delete", 1, F_tile_delete},
    {"tile_delete_at", 3, F_tile_delete_at},
    {"tile_layer_hide", 1, F_tile_layer_hide},
    {"tile_layer_show", 1, F_tile_layer_show},
    {"tile_layer_delete", 1, F_tile_layer_delete},
    {"tile_layer_shift", 3, F_tile_layer_shift},
    {"tile_layer_find", 3, F_tile_layer_find},
    {"tile_layer_delete_at", 3, F_tile_layer_delete_at},
    {"tile_layer_depth", 2, F_tile_layer_depth},
};

}  // namespace

int32_t NextTileId(CRuntime& rt) {
  int32_t& last = rt.RoomDrawing().last_tile_id;
  // A last_tile_id of 0 means the counter has not been seeded yet. Every room resource is then
  // scanned once so that generated ids start above the highest placed id.
  if (last == 0) {
    last = kFirstTileId;
    for (int32_t r = 0; r < rt.res.rooms.Count(); ++r)
      if (const CRoom* room = rt.res.rooms.Get(r))
        for (const RTile& t : room->tiles) last = std::max(last, t.id);
  }
  // If the highest placed id is 10000050, the first call returns 10000051 and later calls return
  // 10000052 and onward. Ids of deleted tiles are not reused.
  return ++last;
}

void RegisterRoomDrawFunctions(ScriptState& state, CRuntime& runtime) {
  RegisterFunctions(state, kRoomDrawRows, &runtime);
}

}  // namespace bk
