/*
 * Turns image strips (a list of texture ids with one size and origin) into textured quads on a
 * texture table. Each drawing call first picks the texture of the sub-image with strip_texture and
 * returns when there is none. The plain and stretched forms hand an axis-aligned rectangle to
 * draw_texture_rect. The extended, part and general forms build four corners turned by
 * rotate_corner and send them to draw_quad. sprite_strip and background_strip make the textures a
 * strip refers to and keep them in the resource for reuse.
 */
#include "graphics/Graphics_Image_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_Window.h"
#include "resources/Background_Class.h"
#include "resources/Sprite_Class.h"

namespace bk {

int strip_texture(const RImageStrip& strip, int index) {
  const int n = int(strip.textures.size());
  if (n == 0) return -1;
  // The index wraps in both directions: with 3 images, index 5 gives 2 and index -1 gives -1 % 3 =
  // -1, moved to 2, the last image.
  int i = index % n;
  if (i < 0) i += n;
  return strip.textures[i];
}

void rotate_corner(double x, double y, double cx, double cy, double angle, double& out_x,
                   double& out_y) {
  // Small angles take the unturned path, so unrotated drawing avoids the trigonometry.
  if (std::fabs(angle) < 0.01) {
    out_x = x + cx;
    out_y = y + cy;
    return;
  }
  // Screen y grows downward, so the signs turn counter-clockwise on screen: corner (10, 0) at 90
  // degrees lands at (x, y - 10).
  const double r = angle * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
  out_x = x + cx * c + cy * s;
  out_y = y - cx * s + cy * c;
}

namespace {

// Draws the part (u0, v0)-(u1, v1) of a texture on the rectangle (0, 0)-(w, h) relative to
// (x, y), turned by `angle`, with one colour per corner.
void draw_turned(CTextureTable& table, int texture, double x, double y, double w, double h,
                 double angle, double u0, double v0, double u1, double v1,
                 const uint32_t (&colors)[4]) {
  // Corners run top-left, top-right, bottom-right, bottom-left, which matches the order of the
  // colours and of the texture coordinates.
  const double cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
  const double u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
  RQuadCorner corners[4];
  for (int i = 0; i < 4; ++i) {
    rotate_corner(x, y, cx[i], cy[i], angle, corners[i].x, corners[i].y);
    corners[i].u = u[i];
    corners[i].v = v[i];
    corners[i].color = colors[i];
  }
  table.draw_quad(texture, corners);
}

}  // namespace

void draw_image_transformed(CTextureTable& table, int texture, int w, int h, double x, double y,
                            double xorigin, double yorigin, double xscale, double yscale,
                            double angle, int color, double alpha) {
  const RTexture* t = table.get(texture);
  if (!t) return;
  const uint32_t c = color_to_argb(color, std::clamp(alpha, 0.0, 1.0));
  // Corners are placed relative to the origin and scaled before turning, so the image turns about
  // its origin, which sits at (x, y).
  const double cx[4] = {-xorigin * xscale, (w - xorigin) * xscale, (w - xorigin) * xscale,
                        -xorigin * xscale};
  const double cy[4] = {-yorigin * yscale, -yorigin * yscale, (h - yorigin) * yscale,
                        (h - yorigin) * yscale};
  // The stored texture can be larger than the image, so only the fraction width / tex_width is
  // sampled; for example 100 / 128 = 0.78125.
  const double u = double(t->width) / t->tex_width, v = double(t->height) / t->tex_height;
  const double us[4] = {0, u, u, 0}, vs[4] = {0, 0, v, v};
  RQuadCorner corners[4];
  for (int i = 0; i < 4; ++i) {
    rotate_corner(x, y, cx[i], cy[i], angle, corners[i].x, corners[i].y);
    corners[i].u = us[i];
    corners[i].v = vs[i];
    corners[i].color = c;
  }
  table.draw_quad(texture, corners);
}

void draw_image(CTextureTable& table, const RImageStrip& strip, int index, double x, double y) {
  const int texture = strip_texture(strip, index);
  if (texture < 0) return;
  const double left = x - strip.xorigin, top = y - strip.yorigin;
  table.draw_texture_rect(texture, left, top, left + strip.width, top + strip.height, 0xFFFFFF,
                          1.0);
}

void draw_image_ext(CTextureTable& table, const RImageStrip& strip, int index, double x, double y,
                    double xscale, double yscale, double angle, int color, double alpha) {
  const int texture = strip_texture(strip, index);
  if (texture < 0) return;
  draw_image_transformed(table, texture, strip.width, strip.height, x, y, strip.xorigin,
                         strip.yorigin, xscale, yscale, angle, color, alpha);
}

void draw_image_stretched(CTextureTable& table, const RImageStrip& strip, int index, double x,
                          double y, double w, double h, int color, double alpha) {
  const int texture = strip_texture(strip, index);
  if (texture < 0) return;
  table.draw_texture_rect(texture, x, y, x + w, y + h, color, alpha);
}

void draw_image_general(CTextureTable& table, const RImageStrip& strip, int index, double left,
                        double top, double w, double h, double x, double y, double xscale,
                        double yscale, double angle, int c1, int c2, int c3, int c4, double alpha) {
  const int texture = strip_texture(strip, index);
  const RTexture* t = table.get(texture);
  if (!t) return;
  // The part is cut to the image; what is cut off at the left or top moves the rest along.
  if (left < 0) {
    // The cut-off part is measured in image pixels, so the draw position moves by it times the
    // scale: left -5 at xscale 2 moves x by 10 and shrinks w by 5.
    x += -left * xscale;
    w += left;
    left = 0;
  }
  if (top < 0) {
    y += -top * yscale;
    h += top;
    top = 0;
  }
  w = std::min(w, strip.width - left);
  h = std::min(h, strip.height - top);
  if (w <= 0 || h <= 0) return;
  const double a = std::clamp(alpha, 0.0, 1.0);
  const uint32_t colors[4] = {color_to_argb(c1, a), color_to_argb(c2, a), color_to_argb(c3, a),
                              color_to_argb(c4, a)};
  // Texture coordinates come from the clipped part in image pixels divided by the stored texture
  // size.
  draw_turned(table, texture, x, y, w * xscale, h * yscale, angle, left / t->tex_width,
              top / t->tex_height, (left + w) / t->tex_width, (top + h) / t->tex_height, colors);
}

void draw_image_part(CTextureTable& table, const RImageStrip& strip, int index, double left,
                     double top, double w, double h, double x, double y, double xscale,
                     double yscale, int color, double alpha) {
  // The same colour goes to every corner and the angle is 0, so the general form does all of the
  // clipping.
  draw_image_general(table, strip, index, left, top, w, h, x, y, xscale, yscale, 0, color, color,
                     color, color, alpha);
}

std::vector<int> tile_starts(double start, int tile, double lo, double hi, bool repeat) {
  std::vector<int> out;
  if (tile < 1) return out;
  // Without repeat the start is only rounded; lo is not checked.
  int s = round_even(start);
  if (!repeat) {
    if (s < hi) out.push_back(s);
    return out;
  }
  // After the modulo and the subtraction, s lies in (-tile, 0], so the first tile starts at or
  // before 0.
  s %= tile;
  if (s >= 1) s -= tile;
  // Coordinates far outside any room are cut so that the arithmetic stays in range.
  lo = std::clamp(lo, -1e9, 1e9);
  hi = std::clamp(hi, -1e9, 1e9);
  if (lo >= hi) return out;
  // Jumps close to lo in one step, and the loop below finishes it. Start 37 with tile 16 gives s =
  // -11. For lo 100 the jump adds 5 × 16 to reach 69, then the loop reaches 85, whose tile covers
  // 100.
  if (s + tile < lo) s += int(std::floor((lo - tile - s) / tile)) * tile;
  while (s + tile < lo) s += tile;
  for (double p = s; p < hi; p += tile) out.push_back(int(p));
  return out;
}

void draw_image_tiled(CTextureTable& table, const RImageStrip& strip, int index, double x, double y,
                      double xscale, double yscale, int color, double alpha, const RArea& area) {
  const int texture = strip_texture(strip, index);
  if (!table.get(texture)) return;
  // The tile size is the scaled image size rounded to whole pixels, so tiles meet without gaps. A
  // scale that rounds below 1 draws nothing.
  const int tw = round_even(strip.width * xscale), th = round_even(strip.height * yscale);
  if (tw < 1 || th < 1) return;
  const std::vector<int> columns = tile_starts(x, tw, area.left, area.right, true);
  const std::vector<int> rows = tile_starts(y, th, area.top, area.bottom, true);
  for (int ty : rows)
    for (int tx : columns) table.draw_texture_rect(texture, tx, ty, tx + tw, ty + th, color, alpha);
}

RImageStrip sprite_strip(CTextureTable& table, CSprite& sprite) {
  // The textures are rebuilt when their count no longer matches the images, or when a non-negative
  // id has vanished from the table. A negative id alone, from a failed creation, does not cause a
  // rebuild.
  bool made = sprite.textures.size() == sprite.images.size();
  for (int id : sprite.textures)
    if (id >= 0 && !table.texture_exists(id)) made = false;
  if (!made) {
    sprite.textures.clear();
    for (const TBitmap32& image : sprite.images)
      sprite.textures.push_back(table.texture_from_bitmap(image));
  }
  // The strip's span views the sprite's own texture list, so it becomes invalid when that list
  // changes.
  return {sprite.textures, sprite.Width(), sprite.Height(), sprite.origin_x, sprite.origin_y};
}

RImageStrip background_strip(CTextureTable& table, CBackground& background) {
  if (!table.texture_exists(background.texture))
    background.texture = table.texture_from_bitmap(background.image);
  // When the texture cannot be made, the strip is empty, and every drawing call with it returns at
  // once.
  if (background.texture < 0) return {};
  return {std::span<const int>(&background.texture, 1), background.image.width,
          background.image.height, 0, 0};
}

}  // namespace bk
