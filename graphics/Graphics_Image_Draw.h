// Drawing the images of sprites, backgrounds and surfaces: plain, transformed, stretched,
// part, general and tiled. An image strip is the list of textures of a resource's
// sub-images with their common size and origin (backgrounds and surfaces: one image,
// origin 0, 0).
#pragma once

#include <span>

#include "graphics/Graphics_Texture.h"

namespace bk {

struct RImageStrip {
  std::span<const int> textures;  // texture ids, one per sub-image
  int width = 0, height = 0;
  int xorigin = 0, yorigin = 0;
};

class CSprite;
class CBackground;

// The textures of a sprite's sub-images or of a background, kept in the resource and made
// when missing (the room drawing and the drawing functions share them). Code that replaces
// a resource's images frees and clears its textures.
RImageStrip sprite_strip(CTextureTable& table, CSprite& sprite);
RImageStrip background_strip(CTextureTable& table, CBackground& background);

// A rectangle in room coordinates, right and bottom exclusive.
struct RArea {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The texture of sub-image `index` (wrapped into range, negative from the end); -1 without images.
int strip_texture(const RImageStrip& strip, int index);

// Corner (cx, cy), relative to the draw position (x, y), turned by `angle` degrees: a positive
// angle turns counter-clockwise on the screen; below 0.01 degrees nothing turns.
void rotate_corner(double x, double y, double cx, double cy, double angle, double& out_x,
                   double& out_y);

// Image of size w×h at (x, y) with origin, scale, angle, colour (0xBBGGRR) and alpha.
void draw_image_transformed(CTextureTable& table, int texture, int w, int h, double x, double y,
                            double xorigin, double yorigin, double xscale, double yscale,
                            double angle, int color, double alpha);

// The variants, for sprites (with their origin) and backgrounds (origin 0).
void draw_image(CTextureTable& table, const RImageStrip& strip, int index, double x, double y);
void draw_image_ext(CTextureTable& table, const RImageStrip& strip, int index, double x, double y,
                    double xscale, double yscale, double angle, int color, double alpha);
void draw_image_stretched(CTextureTable& table, const RImageStrip& strip, int index, double x,
                          double y, double w, double h, int color = 0xFFFFFF, double alpha = 1);
void draw_image_part(CTextureTable& table, const RImageStrip& strip, int index, double left,
                     double top, double w, double h, double x, double y, double xscale = 1,
                     double yscale = 1, int color = 0xFFFFFF, double alpha = 1);
// Corner colours c1..c4: top-left, top-right, bottom-right, bottom-left of the part.
void draw_image_general(CTextureTable& table, const RImageStrip& strip, int index, double left,
                        double top, double w, double h, double x, double y, double xscale,
                        double yscale, double angle, int c1, int c2, int c3, int c4, double alpha);
// The image repeated in both directions from (x, y) so that it covers `area`.
void draw_image_tiled(CTextureTable& table, const RImageStrip& strip, int index, double x, double y,
                      double xscale, double yscale, int color, double alpha, const RArea& area);

// Start positions of tiles of size `tile` placed from `start` to cover lo..hi. Without
// `repeat` only the start itself, when it lies before hi.
std::vector<int> tile_starts(double start, int tile, double lo, double hi, bool repeat);

}  // namespace bk
