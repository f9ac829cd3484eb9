// Drawing one frame of the current room: the views that follow an instance move, the drawing
// region takes the size of the visible ports (or of the room), and each visible view draws
// its part of the room into its port: the background colour, the background layers, then
// tiles, instances and particle systems from the largest depth to the smallest, the
// foreground layers and the cursor sprite. The caption shows score, lives and health.
//
// Without a display the same work runs (views follow, Draw events run, the caption is
// kept) and nothing is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Transition.h"

namespace bk {

class CBackground;
class CGraphics;
class CRuntime;
class CSprite;
class CTextureTable;
struct CBack;
struct RTile;

// Drawing depths of the groups of primitives. Tiles, instances and particle systems draw at
// their own depth, but never above kDepthLimit, so that they stay in front of backgrounds.
constexpr double kDepthBackgrounds = 12000;
constexpr double kDepthForegrounds = -12000;
constexpr double kDepthCursor = -13000;
constexpr double kDepthLimit = 11000;

// The particle systems that the room drawing places among tiles and instances by depth.
// The default has none.
class IAutomaticParticles {
 public:
  virtual ~IAutomaticParticles() = default;
  // The depths of the systems that are drawn automatically, in any order.
  virtual void Depths(std::vector<double>& out) { out.clear(); }
  // Draws every automatically drawn system whose depth lies within 0.01 of `depth`.
  virtual void DrawAt(double /*depth*/) {}
};

// The room drawing's state in one run.
struct RRoomDrawing {
  RRoomDrawing();
  // Never null; points at a source without systems until the particles set their own.
  IAutomaticParticles* particles;
  // The drawing depth of the group being drawn, as given (the device keeps z at 0 in 2-D).
  double depth = 0;
  // The last id given to a tile added while the game runs; 0 until the first one.
  int32_t last_tile_id = 0;
  CTransitions transitions;
};

// The whole frame. It neither begins nor ends the scene.
void draw_frame(CRuntime& rt);
// The drawing region: the visible ports' extent with views (at least 8 × 8), else the room;
// window, region and back buffer follow when it changes.
void update_region(CRuntime& rt);
// Views that follow an instance move; the mouse-region table takes the visible views.
void update_views(CRuntime& rt);
// The room contents that can be seen in `rect` (room coordinates) through the current
// viewport and projection.
void draw_view(CRuntime& rt, const RArea& rect);
void set_drawing_depth(CRuntime& rt, double depth);

// Tiles by depth, largest first; equal depths keep their order. Nothing moves when they are
// in order already.
void sort_tiles(std::vector<RTile>& tiles);

// The textures of a sprite's sub-images and of a background, made the first time they are
// drawn with this texture table.
// A background layer repeated across `rect` as its tiling flags say.
void draw_background_layer(CTextureTable& table, CBackground& background, const CBack& layer,
                           const RArea& rect);

// The transition of a room change: the picture of the room being left is taken with the
// current transition kind, and played once the new room's first frame is drawn (which then
// also presents it). Without a transition, playing presents the frame as it is.
void prepare_transition(CRuntime& rt);
void play_transition(CRuntime& rt);
// Forgets a transition that was prepared but not played.
void drop_transition(CRuntime& rt);

}  // namespace bk
