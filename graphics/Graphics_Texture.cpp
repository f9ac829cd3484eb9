/*
 * Keeps a table of device textures, each holding its image in the top-left part of a power-of-two
 * texture. create_texture makes the device texture and the entry; fill_texture uploads pixels, and
 * texture_from_bitmap and texture_from_alpha build on both steps; free_texture releases the device
 * texture and the entry. Drawing runs from draw_texture_rect through draw_texture, which turns the
 * covered fraction into texture coordinates, to draw_quad, which submits four vertices at the
 * device's current depth.
 */
#include "graphics/Graphics_Texture.h"

#include <algorithm>

namespace bk {

int texture_size_for(int n) {
  int size = 1;
  while (size < n && size < (1 << 30)) size <<= 1;
  return size;
}

CTextureTable::~CTextureTable() {
  free_all_textures();
}

const RTexture* CTextureTable::get(int id) const {
  return entries_.Get(id);
}

int CTextureTable::create_texture(int w, int h, bool render_target) {
  IDevice* device = device_.device();
  if (!device || w < 1 || h < 1) return -1;
  const int max = device->max_texture_size();
  RTexture entry;
  entry.width = w;
  entry.height = h;
  // Sizes are clamped to the device maximum, so an image can be wider than its texture;
  // fill_texture then copies only what fits.
  entry.tex_width = std::min(texture_size_for(w), max);
  entry.tex_height = std::min(texture_size_for(h), max);
  entry.render_target = render_target;
  entry.handle = device->create_texture(entry.tex_width, entry.tex_height, render_target);
  if (!entry.handle) return -1;
  return entries_.Add(entry);
}

bool CTextureTable::fill_texture(int id, const uint32_t* pixels) {
  const RTexture* t = get(id);
  IDevice* device = device_.device();
  if (!t || !device || !pixels) return false;
  // The image plus one repeated column and row, as far as the texture reaches.
  const int w = std::min(t->width, t->tex_width), h = std::min(t->height, t->tex_height);
  const int uw = std::min(t->width + 1, t->tex_width), uh = std::min(t->height + 1, t->tex_height);
  // For a 100-wide image in a 128-wide texture, w = 100 and uw = 101, and column 100 repeats
  // column 99. At width 128, uw equals w and no extra column is written.
  std::vector<uint32_t> block(size_t(uw) * uh);
  for (int y = 0; y < uh; ++y) {
    // Rows past the image repeat its last row. The source stride is the image width, not the
    // texture width.
    const uint32_t* src = pixels + size_t(std::min(y, h - 1)) * t->width;
    uint32_t* dst = block.data() + size_t(y) * uw;
    std::copy(src, src + std::min(uw, w), dst);
    for (int x = w; x < uw; ++x) dst[x] = src[w - 1];
  }
  // Only the uw × uh block at the origin is uploaded, with uw as the row pitch; the rest of the
  // texture is left as created.
  return device->upload_texture(t->handle, 0, 0, uw, uh, block.data(), uw);
}

int CTextureTable::texture_from_bitmap(const TBitmap32& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1 ||
      bitmap.pixels.size() < size_t(bitmap.width) * bitmap.height)
    return -1;
  const int id = create_texture(bitmap.width, bitmap.height, false);
  if (id < 0) return -1;
  // A failed upload frees the new entry, so no unfilled texture remains on failure.
  if (!fill_texture(id, bitmap.pixels.data())) {
    free_texture(id);
    return -1;
  }
  return id;
}

int CTextureTable::texture_from_alpha(int w, int h, std::span<const uint8_t> alpha) {
  if (w < 1 || h < 1 || alpha.size() < size_t(w) * h) return -1;
  TBitmap32 bitmap(w, h);
  for (size_t i = 0; i < bitmap.pixels.size(); ++i)
    bitmap.pixels[i] = uint32_t(alpha[i]) << 24 | 0x00FFFFFFu;
  return texture_from_bitmap(bitmap);
}

void CTextureTable::free_texture(int id) {
  const RTexture* t = get(id);
  if (!t) return;
  // Without a device, the entry is still removed from the table.
  if (IDevice* device = device_.device()) device->destroy_texture(t->handle);
  entries_.Remove(id);
}

void CTextureTable::free_all_textures() {
  // Ids that are not in use are skipped by free_texture's own check.
  for (int i = 0; i < entries_.End(); ++i) free_texture(i);
  entries_.Clear();
}

double CTextureTable::texture_width(int id) const {
  const RTexture* t = get(id);
  // This is the fraction of the texture the image covers, e.g. 100 / 128 = 0.78125.
  return t ? double(t->width) / t->tex_width : 0.0;
}

double CTextureTable::texture_height(int id) const {
  const RTexture* t = get(id);
  return t ? double(t->height) / t->tex_height : 0.0;
}

int CTextureTable::device_handle(int id) const {
  const RTexture* t = get(id);
  return t ? t->handle : 0;
}

void CTextureTable::draw_quad(int id, const RQuadCorner (&c)[4]) {
  IDevice* device = device_.device();
  const RTexture* t = get(id);
  if (!device || !t) return;
  const float z = float(device_.depth());
  const RVertex v[4] = {
      {float(c[0].x), float(c[0].y), z, c[0].color, float(c[0].u), float(c[0].v)},
      {float(c[1].x), float(c[1].y), z, c[1].color, float(c[1].u), float(c[1].v)},
      {float(c[2].x), float(c[2].y), z, c[2].color, float(c[2].u), float(c[2].v)},
      {float(c[3].x), float(c[3].y), z, c[3].color, float(c[3].u), float(c[3].v)},
  };
  device->draw(PrimitiveKind::TriangleFan, t->handle, TextureAddress::Clamp, v);
}

void CTextureTable::draw_texture(int id, double x1, double y1, double x2, double y2, double x3,
                                 double y3, double x4, double y4, int color, double alpha) {
  const RTexture* t = get(id);
  if (!t) return;
  // The corners get (0,0), (u,0), (u,v) and (0,v), so only the image part of the texture is drawn.
  const double u = double(t->width) / t->tex_width, v = double(t->height) / t->tex_height;
  const uint32_t c = color_to_argb(color, std::clamp(alpha, 0.0, 1.0));
  const RQuadCorner corners[4] = {
      {x1, y1, 0, 0, c}, {x2, y2, u, 0, c}, {x3, y3, u, v, c}, {x4, y4, 0, v, c}};
  draw_quad(id, corners);
}

void CTextureTable::draw_texture_rect(int id, double x1, double y1, double x2, double y2, int color,
                                      double alpha) {
  // The corners are given as top-left, top-right, bottom-right, bottom-left of the axis-aligned
  // rectangle.
  draw_texture(id, x1, y1, x2, y1, x2, y2, x1, y2, color, alpha);
}

}  // namespace bk
