// The texture table: every image the game draws lives in one of its entries. Textures have
// power-of-two sizes, as the original device required, so the image covers only part of its
// texture (width / tex_width by height / tex_height) and games' texture coordinates keep
// their meaning. The column right of the image and the row below it repeat the image's last
// column and row so that filtering at the border samples the border colour.
//
// Also the textured quad with which every image is drawn.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/Graphics_D3D.h"
#include "support/Support_Bitmap.h"
#include "support/Support_Id_Table.h"

namespace bk {

struct RTexture {
  int handle = 0;  // the device's texture
  int width = 0, height = 0;
  int tex_width = 0, tex_height = 0;
  bool render_target = false;
};

// One corner of a quad: position, texture coordinate and colour (0xAARRGGBB).
struct RQuadCorner {
  double x, y;
  double u, v;
  uint32_t color;
};

// The smallest power of two not below n (1 for n < 1).
int texture_size_for(int n);

class CTextureTable {
 public:
  explicit CTextureTable(CGraphicsDevice& device) : device_(device) {}
  ~CTextureTable();
  CTextureTable(const CTextureTable&) = delete;
  CTextureTable& operator=(const CTextureTable&) = delete;

  // A new, transparent texture for a w×h image in the lowest free entry; -1 on failure.
  int create_texture(int w, int h, bool render_target);
  // Fills the image part of a texture from width × height pixels (0xAARRGGBB).
  bool fill_texture(int id, const uint32_t* pixels);
  int texture_from_bitmap(const TBitmap32& bitmap);
  // White pixels with the given alpha bytes (w × h), for font glyph sheets.
  int texture_from_alpha(int w, int h, std::span<const uint8_t> alpha);
  void free_texture(int id);
  void free_all_textures();
  bool texture_exists(int id) const { return get(id) != nullptr; }
  const RTexture* get(int id) const;
  int count() const { return entries_.End(); }
  // Part of the texture the image covers; 0 for an invalid id.
  double texture_width(int id) const;
  double texture_height(int id) const;
  // The device texture for an id; 0 (none) for an invalid id.
  int device_handle(int id) const;

  CGraphicsDevice& device() { return device_; }

  // A quad with its four corners in order (top-left, top-right, bottom-right, bottom-left
  // for an upright image), at the current drawing depth, texture addressing clamped.
  void draw_quad(int id, const RQuadCorner (&corners)[4]);
  // The whole image of a texture onto four corners with one colour (0xBBGGRR) and alpha.
  void draw_texture(int id, double x1, double y1, double x2, double y2, double x3, double y3,
                    double x4, double y4, int color, double alpha);
  void draw_texture_rect(int id, double x1, double y1, double x2, double y2, int color,
                         double alpha);

 private:
  CGraphicsDevice& device_;
  TIdTable<RTexture> entries_;
};

}  // namespace bk
