// The frame of the current room, its views and the room transitions.
#include "runtime/Room_Draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "graphics/Graphics_Main.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace bk {

namespace {

// take_system returns kNoSystem once no systems are left. The loop treats any d at or below
// kLastSystem as no system left.
constexpr double kNoSystem = -1000000000.0;
constexpr double kLastSystem = -100000000.0;

IAutomaticParticles& NoParticles() {
  // A shared do-nothing particle set, so RRoomDrawing::particles is never null.
  static IAutomaticParticles none;
  return none;
}

// The sub-image to draw for an image index: its whole part, wrapped into range.
int ImageOf(double image_index, int count) {
  // Returns image 0 when there are no images or the index is not finite. Example with 5 images:
  // -0.5 floors to -1, fmod keeps -1, and adding 5 gives image 4; 7.9 gives 7, which wraps to 2.
  if (count <= 0 || !std::isfinite(image_index)) return 0;
  double i = std::fmod(std::floor(image_index), double(count));
  if (i < 0) i += count;
  return int(i);
}

bool Overlaps(double l, double t, double r, double b, const RArea& rect) {
  // The test is inclusive. Swapping makes negative scales work, since they put the far edge before
  // the near one.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return l <= rect.right && r >= rect.left && t <= rect.bottom && b >= rect.top;
}

CGraphics* Graphics(CRuntime& rt) {
  CGraphics* g = rt.FrontEnd().Graphics();
  // Null unless there is graphics with a texture table and a ready device. Callers then skip the
  // drawing but still do everything else, such as Draw events and depth tracking.
  return g && g->textures && g->device.ready() ? g : nullptr;
}

void DrawTile(CTextureTable& table, CBackground& background, const RTile& tile) {
  draw_image_part(table, background_strip(table, background), 0, tile.left, tile.top, tile.width,
                  tile.height, tile.x, tile.y, tile.x_scale, tile.y_scale, tile.blend, tile.alpha);
}

void DrawInstance(CRuntime& rt, CGraphics* g, CInstance& inst) {
  // An object with a Draw event draws itself, even without graphics; the sprite is drawn only when
  // it has none.
  if (rt.FindEventObject(inst.object_index, kEvDraw, 0) >= 0) {
    rt.PerformEvent(&inst, &inst, kEvDraw, 0);
    return;
  }
  CSprite* sprite = rt.res.sprites.Get(inst.sprite_index);
  if (!g || !sprite) return;
  const RImageStrip strip = sprite_strip(*g->textures, *sprite);
  const int image = ImageOf(inst.image_index, sprite->ImageCount());
  // The plain draw is used when there is no scale, rotation, blend or alpha.
  if (inst.image_xscale == 1 && inst.image_yscale == 1 && inst.image_angle == 0 &&
      inst.image_blend == 0xFFFFFF && inst.image_alpha == 1) {
    draw_image(*g->textures, strip, image, inst.x, inst.y);
  } else {
    draw_image_ext(*g->textures, strip, image, inst.x, inst.y, inst.image_xscale, inst.image_yscale,
                   inst.image_angle, int(inst.image_blend), inst.image_alpha);
  }
}

// One coordinate of a view that follows an instance at `pos` (rounded): the border rule,
// the room edges, then the speed limit.
int32_t Follow(int32_t old, int32_t size, int32_t border, int32_t speed, int32_t pos,
               int32_t room) {
  // Works in 64 bits so that pos plus the border and old plus the size cannot overflow. Example:
  // size 100, border 30, old 0, pos 90 gives 0 + 100 < 120, so v = 20; with speed 5 it is limited
  // to 5. A border of at least half the size centres the view on pos.
  int64_t v = old;
  if (2 * int64_t(border) >= size)
    v = int64_t(pos) - size / 2;
  else if (int64_t(pos) - border < v)
    v = int64_t(pos) - border;
  else if (v + size < int64_t(pos) + border)
    v = int64_t(pos) + border - size;
  if (v < 0) v = 0;
  // The right edge is applied after the left, so a view larger than the room ends at room - size,
  // below 0.
  if (v + size > room) v = int64_t(room) - size;
  // A negative speed means no limit.
  if (speed >= 0) {
    if (v < int64_t(old) - speed) v = int64_t(old) - speed;
    if (v > int64_t(old) + speed) v = int64_t(old) + speed;
  }
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

CInstance* Followed(const CRunRoom& room, int32_t follow) {
  // Values from kFirstInstanceId up name one instance. Smaller values name an object, and its
  // first live instance is followed. Null when nothing live matches.
  if (follow >= kFirstInstanceId) {
    for (int32_t i = 0; i < room.InstanceCount(); ++i) {
      CInstance* inst = room.InstanceAt(i);
      if (inst->id == follow && inst->IsLive()) return inst;
    }
    return nullptr;
  }
  for (CInstance* inst : room.ObjectInstances(follow))
    if (inst->IsLive()) return inst;
  return nullptr;
}

}  // namespace

RRoomDrawing::RRoomDrawing() : particles(&NoParticles()) {}

RRoomDrawing& CRuntime::RoomDrawing() {
  // Created on first use and shared from then on.
  if (!room_drawing_) room_drawing_ = std::make_shared<RRoomDrawing>();
  return *room_drawing_;
}

// ---------------------------------------------------------------- textures

void draw_background_layer(CTextureTable& table, CBackground& background, const CBack& layer,
                           const RArea& rect) {
  // Nothing is drawn when the background has no texture or its scaled size rounds below 1 pixel.
  // tile_starts gives the positions that cover rect, and each copy is drawn from the first
  // texture.
  const RImageStrip strip = background_strip(table, background);
  if (strip.textures.empty()) return;
  const int tw = round_even(strip.width * layer.x_scale),
            th = round_even(strip.height * layer.y_scale);
  if (tw < 1 || th < 1) return;
  const double alpha = std::clamp(layer.alpha, 0.0, 1.0);
  const std::vector<int> columns =
      tile_starts(layer.x, tw, rect.left, rect.right, layer.tile_horizontally);
  const std::vector<int> rows =
      tile_starts(layer.y, th, rect.top, rect.bottom, layer.tile_vertically);
  for (int y : rows)
    for (int x : columns)
      table.draw_texture_rect(strip.textures[0], x, y, x + tw, y + th, layer.blend, alpha);
}

void sort_tiles(std::vector<RTile>& tiles) {
  // Deepest first. The stable sort keeps equal depths in list order, and the is_sorted check skips
  // the sort when nothing has moved.
  auto deeper = [](const RTile& a, const RTile& b) { return a.depth > b.depth; };
  if (std::is_sorted(tiles.begin(), tiles.end(), deeper)) return;
  std::stable_sort(tiles.begin(), tiles.end(), deeper);
}

// ---------------------------------------------------------------- the frame

void set_drawing_depth(CRuntime& rt, double depth) {
  // The depth is recorded even without graphics, so drawing code reads the same value either way.
  rt.RoomDrawing().depth = depth;
  if (CGraphics* g = Graphics(rt)) g->device.set_depth(depth);
}

void update_region(CRuntime& rt) {
  CRunRoom* room = rt.Room();
  CGraphics* g = Graphics(rt);
  if (!room || !g) return;
  const CRoom& s = room->settings;
  // Without views the region is the room size. With views it is the far corner of all visible
  // ports, starting at 8×8. Example: ports (0,0,640,480) and (640,0,320,240) give 960×480.
  int w = s.width, h = s.height;
  if (s.views_enabled) {
    w = h = 8;
    for (const CView& v : s.views) {
      if (!v.visible) continue;
      // The sum is taken in 64 bits to avoid overflow. Clamping from the running value keeps the
      // largest corner seen so far.
      w = int(std::clamp<int64_t>(int64_t(v.port_x) + v.port_width, w, INT32_MAX));
      h = int(std::clamp<int64_t>(int64_t(v.port_y) + v.port_height, h, INT32_MAX));
    }
  }
  // The region is capped to the desktop size.
  w = std::min(w, g->window.desktop_width());
  h = std::min(h, g->window.desktop_height());
  // The back buffer is compared too: it starts at its own size, not the region's.
  if (w == g->window.region_width() && h == g->window.region_height() &&
      w == g->device.backbuffer_width() && h == g->device.backbuffer_height())
    return;
  g->window.set_region_size(w, h, true);
  g->window.center();
  g->device.set_backbuffer_size(w, h);
}

void update_views(CRuntime& rt) {
  CRunRoom* room = rt.Room();
  // Moves each visible view that follows something, then copies every view into the window's mouse
  // region table. With views off the table is cleared.
  if (!room) return;
  CRoom& s = room->settings;
  CGraphics* g = Graphics(rt);
  RMouseRegionTable* table = g ? &g->window.mouse_regions() : nullptr;
  if (!s.views_enabled) {
    if (table) table->fill(RMouseRegion{});
    return;
  }
  for (CView& v : s.views) {
    if (!v.visible) continue;
    const CInstance* inst = Followed(*room, v.object);
    if (!inst) continue;
    // The followed position is rounded with round_even before Follow.
    const int32_t ix = round_even(inst->x), iy = round_even(inst->y);
    v.view_x = Follow(v.view_x, v.view_width, v.horizontal_border, v.horizontal_speed, ix, s.width);
    v.view_y = Follow(v.view_y, v.view_height, v.vertical_border, v.vertical_speed, iy, s.height);
  }
  if (!table) return;
  for (int i = 0; i < kRoomViews; ++i) {
    RMouseRegion& e = (*table)[size_t(i)];
    // Each entry is reset first, so hidden views leave an empty entry.
    e = RMouseRegion{};
    const CView& v = s.views[size_t(i)];
    if (!v.visible) continue;
    e.visible = true;
    e.view_x = v.view_x;
    e.view_y = v.view_y;
    e.view_w = v.view_width;
    e.view_h = v.view_height;
    e.port_x = v.port_x;
    e.port_y = v.port_y;
    e.port_w = v.port_width;
    e.port_h = v.port_height;
    e.angle = v.angle;
  }
}

void draw_view(CRuntime& rt, const RArea& rect) {
  CRunRoom* room = rt.Room();
  if (!room) return;
  CGraphics* g = Graphics(rt);
  const GameResources& res = rt.res;
  if (g) {
    // In 3D mode the depth buffer is cleared for each view; the colour is cleared only when the
    // room asks for a background colour.
    if (g->device.states().mode_3d) g->device.clear_depth();
    if (room->settings.draw_background_color) g->device.clear(room->settings.background_color);
  }
  auto layers = [&](bool foreground) {
    if (!g) return;
    for (size_t k = 0; k < room->settings.backgrounds.size(); ++k) {
      // The layer is copied by value.
      const CBack layer = room->settings.backgrounds[k];
      CBackground* background = res.backgrounds.Get(layer.background);
      if (layer.visible && layer.foreground == foreground && background)
        draw_background_layer(*g->textures, *background, layer, rect);
    }
  };
  set_drawing_depth(rt, kDepthBackgrounds);
  layers(false);

  // Tiles, instances and particle systems, merged by depth. The lists are read afresh each
  // time round because Draw events may add instances or tiles.
  RRoomDrawing& drawing = rt.RoomDrawing();
  std::vector<double> systems;
  drawing.particles->Depths(systems);
  // Particle systems are taken deepest first, the same order as tiles and instances.
  std::sort(systems.begin(), systems.end(), std::greater<double>());
  size_t next_system = 0;
  auto take_system = [&](double below) {
    while (next_system < systems.size() && systems[next_system] > below) ++next_system;
    return next_system < systems.size() ? systems[next_system] : kNoSystem;
  };
  // INFINITY lets the first system through.
  double d = take_system(INFINITY);
  size_t i = 0;
  int32_t j = 0;
  for (;;) {
    const std::vector<RTile>& tiles = room->settings.tiles;
    const bool tile_left = i < tiles.size(), instance_left = j < room->InstanceCount();
    if (!tile_left && !instance_left && d <= kLastSystem) break;
    CInstance* inst = instance_left ? room->InstanceAt(j) : nullptr;
    if (inst && (!inst->IsLive() || !inst->visible)) {
      ++j;
      continue;
    }
    if (tile_left && !tiles[i].visible) {
      ++i;
      continue;
    }
    // A particle system is drawn before a tile or instance at the same depth, since the comparison
    // is d >= depth. So a system at depth 0 comes before an instance at depth 0.
    if (d > kLastSystem && (!inst || d >= inst->depth) && (!tile_left || d >= tiles[i].depth)) {
      set_drawing_depth(rt, std::min(d, kDepthLimit));
      drawing.particles->DrawAt(d);
      // Systems within 0.01 of d were drawn with it.
      d = take_system(d - 0.01);
      continue;
    }
    // A tile is drawn when no instance is left or the tile is deeper. At equal depth the instance
    // goes first.
    if (!inst || (tile_left && tiles[i].depth > inst->depth)) {
      const RTile tile = tiles[i++];
      CBackground* background = res.backgrounds.Get(tile.background);
      if (!g || !background) continue;
      // The tile's area uses its scaled size; tiles outside rect are skipped.
      if (!Overlaps(tile.x, tile.y, tile.x + tile.width * tile.x_scale,
                    tile.y + tile.height * tile.y_scale, rect))
        continue;
      set_drawing_depth(rt, std::min(tile.depth, kDepthLimit));
      DrawTile(*g->textures, *background, tile);
      continue;
    }
    // j moves on before the Draw event runs.
    ++j;
    set_drawing_depth(rt, std::min(inst->depth, kDepthLimit));
    DrawInstance(rt, g, *inst);
  }

  set_drawing_depth(rt, kDepthForegrounds);
  layers(true);
  set_drawing_depth(rt, kDepthCursor);
  CSprite* cursor = res.sprites.Get(rt.g.cursor_sprite);
  // The cursor sprite is drawn at the mouse position, after the foregrounds.
  if (g && cursor) {
    draw_image(*g->textures, sprite_strip(*g->textures, *cursor),
               ImageOf(rt.g.cursor_image, cursor->ImageCount()), rt.input.state.mouse_x,
               rt.input.state.mouse_y);
  }
}

void draw_frame(CRuntime& rt) {
  CRunRoom* room = rt.Room();
  if (!room) return;
  // Updates the region, moves the views, sorts instances and tiles by depth, then draws each
  // visible view or the whole room. Finally it flushes and sets the caption.
  update_region(rt);
  update_views(rt);
  room->SortByDepth();
  sort_tiles(room->settings.tiles);
  CGraphics* g = Graphics(rt);
  const int bw = g ? g->device.backbuffer_width() : 0, bh = g ? g->device.backbuffer_height() : 0;
  if (room->settings.views_enabled) {
    if (g) {
      // With views the whole back buffer is cleared to the window colour first, so the space
      // outside the ports shows that colour.
      g->device.set_viewport(0, 0, bw, bh);
      g->device.clear(g->window.color());
    }
    for (int32_t v = 0; v < kRoomViews; ++v) {
      // Read afresh: a Draw event of an earlier view may change the views.
      if (!rt.Room()) break;
      const CView view = rt.Room()->settings.views[size_t(v)];
      if (!view.visible) continue;
      rt.g.view_current = v;
      const double x = view.view_x, y = view.view_y, w = view.view_width, h = view.view_height;
      if (g) {
        g->device.set_viewport(view.port_x, view.port_y, view.port_width, view.port_height);
        g->device.set_view_projection(x, y, w, h, view.angle);
      }
      RArea rect{x, y, x + w, y + h};
      // A rotated view widens the area by half the other dimension on each side, so content turned
      // into view is not culled. Example: a 200×100 view at 0,0 gives -50,-100 to 250,200.
      if (std::fabs(view.angle) >= 0.01) {
        const int iw = view.view_width, ih = view.view_height;
        rect = {x - ih / 2, y - iw / 2, x + w + ih / 2, y + h + iw / 2};
      }
      draw_view(rt, rect);
    }
    if (g) {
      g->device.set_viewport(0, 0, bw, bh);
      g->device.set_view_projection(0, 0, bw, bh, 0);
    }
  } else {
    rt.g.view_current = 0;
    // Without views the viewport and projection are the room's size, and view_current is 0.
    const int w = room->settings.width, h = room->settings.height;
    if (g) {
      g->device.set_viewport(0, 0, w, h);
      g->device.set_view_projection(0, 0, w, h, 0);
    }
    draw_view(rt, {0, 0, double(w), double(h)});
  }
  if (g && g->device.device()) g->device.device()->flush();
  rt.FrontEnd().SetCaption(rt.Caption());
  // view_current is set back to 0 once the frame is done.
  rt.g.view_current = 0;
}

// ---------------------------------------------------------------- transitions

namespace {

// Runs the function that draws a user-defined transition: a script, an extension function or
// a built-in function, with a temporary instance as self and other.
bool RunUserTransition(CRuntime& rt, int32_t code, int old_surface, int new_surface, int w, int h,
                       double t) {
  // Only the first five arguments are set and passed: the two surfaces, the width, the height and
  // the time.
  std::array<RValue, 16> args;
  args[0].SetReal(old_surface);
  args[1].SetReal(new_surface);
  args[2].SetReal(w);
  args[3].SetReal(h);
  args[4].SetReal(t);
  CInstance temp(&rt.res, 0, 0, 0, 0);
  RValue result;
  return CallFunction(rt.script, code, &temp, &temp, args.data(), 5, result);
}

CTransitions::RHooks Hooks(CRuntime& rt) {
  CTransitions::RHooks hooks;
  hooks.draw_frame = [&rt] {
    // The pending room is cleared while the frame is drawn and restored afterwards, so the frame
    // is drawn as if no room change were pending.
    const int32_t saved = rt.g.pending_room;
    rt.g.pending_room = kPendingNone;
    draw_frame(rt);
    rt.g.pending_room = saved;
  };
  hooks.run_user = [&rt](int32_t code, int old_surface, int new_surface, int w, int h, double t) {
    return RunUserTransition(rt, code, old_surface, new_surface, w, h, t);
  };
  hooks.report_error = [&rt](const std::string& text) {
    // The error flag is cleared before and after the message, so the error does not carry over
    // into script code.
    ClearErrorFlag(rt.script);
    ShowError(rt.script, text, false);
    ClearErrorFlag(rt.script);
  };
  return hooks;
}

}  // namespace

void prepare_transition(CRuntime& rt) {
  // Uses g.transition_kind to choose the transition kind.
  rt.RoomDrawing().transitions.prepare_transition(Graphics(rt), rt.g.transition_kind, Hooks(rt));
}

void play_transition(CRuntime& rt) {
  // When play_transition returns false, the frame just drawn is presented directly.
  if (!rt.RoomDrawing().transitions.play_transition(Graphics(rt), rt.g.transition_steps, Hooks(rt)))
    rt.FrontEnd().Present();
}

void drop_transition(CRuntime& rt) {
  // Hands Graphics(rt), which may be null, to the transitions' drop.
  rt.RoomDrawing().transitions.drop(Graphics(rt));
}

}  // namespace bk
