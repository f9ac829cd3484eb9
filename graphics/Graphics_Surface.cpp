/*
 * Manages surfaces, render-target textures that can be drawn into, copied, read back and drawn as
 * one-image strips. Each surface owns one texture in the shared texture table, and ids come from
 * an entry list. Only one surface is the drawing target at a time. Choosing it points the device's
 * viewport and projection at the surface, and resetting it points them back at the back buffer.
 * When the device releases its render targets, every surface is freed through a callback set up in
 * the constructor.
 */
#include "graphics/Graphics_Surface.h"

#include <algorithm>

namespace bk {

CSurfaceTable::CSurfaceTable(CGraphicsDevice& device, CTextureTable& textures)
    : device_(device), textures_(textures) {
  // Surface textures are render targets, so they are all freed when the device drops its render
  // targets.
  device_.on_release_render_targets = [this] { free_all_surfaces(); };
}

CSurfaceTable::~CSurfaceTable() {
  // The callback is cleared first so the device never calls into a table that is being destroyed.
  device_.on_release_render_targets = nullptr;
  free_all_surfaces();
}

const RSurface* CSurfaceTable::get(int id) const {
  return entries_.Get(id);
}

int CSurfaceTable::surface_create(int w, int h) {
  const int texture = textures_.create_texture(w, h, true);
  if (texture < 0) return -1;
  // On success the texture id is kept in the entry, and a failed texture gives -1 without adding
  // an entry.
  return entries_.Add(RSurface{texture, w, h});
}

void CSurfaceTable::surface_free(int id) {
  const RSurface* s = get(id);
  if (!s) return;
  // When the freed surface is the current target, drawing returns to the screen before its texture
  // goes.
  if (target_ == id) surface_reset_target();
  textures_.free_texture(s->texture);
  entries_.Remove(id);
}

void CSurfaceTable::free_all_surfaces() {
  // Every id up to End is tried, and surface_free skips ids without an entry.
  for (int i = 0; i < entries_.End(); ++i) surface_free(i);
  entries_.Clear();
  target_ = -1;
}

int CSurfaceTable::surface_get_width(int id) const {
  const RSurface* s = get(id);
  return s ? s->width : 0;
}
int CSurfaceTable::surface_get_height(int id) const {
  const RSurface* s = get(id);
  return s ? s->height : 0;
}
int CSurfaceTable::surface_get_texture(int id) const {
  const RSurface* s = get(id);
  return s ? s->texture : -1;
}

bool CSurfaceTable::surface_set_target(int id) {
  const RSurface* s = get(id);
  IDevice* device = device_.device();
  if (!s || !device) return false;
  if (target_ == id) return true;
  // The previous target is reset first. If set_render_target then fails, the target stays -1 and
  // drawing goes to the screen.
  if (target_ >= 0) surface_reset_target();
  if (!device->set_render_target(textures_.device_handle(s->texture))) return false;
  target_ = id;
  device_.set_viewport(0, 0, s->width, s->height);
  // The projection covers the surface in its own pixels, so (0, 0) is its top-left corner.
  device_.set_view_projection(0, 0, s->width, s->height, 0);
  return true;
}

void CSurfaceTable::surface_reset_target() {
  IDevice* device = device_.device();
  if (target_ < 0 || !device) {
    target_ = -1;
    return;
  }
  // The target is cleared before the device calls, so it stays -1 even when they do nothing.
  target_ = -1;
  device->set_render_target(0);
  device_.set_viewport(0, 0, device_.backbuffer_width(), device_.backbuffer_height());
  device_.set_view_projection(0, 0, device_.backbuffer_width(), device_.backbuffer_height(), 0);
}

std::optional<TBitmap32> CSurfaceTable::surface_read(int id, int x, int y, int w, int h) {
  const RSurface* s = get(id);
  IDevice* device = device_.device();
  if (!s || !device) return std::nullopt;
  // The area is cut to the surface: x = -3 with w = 10 becomes x = 0 with w = 7, then at most the
  // surface width.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  w = std::min(w, s->width - x);
  h = std::min(h, s->height - y);
  if (w < 1 || h < 1) return std::nullopt;
  TBitmap32 bitmap(w, h);
  if (!device->read_pixels(textures_.device_handle(s->texture), {x, y, w, h}, bitmap.pixels.data()))
    return std::nullopt;
  return bitmap;
}

int CSurfaceTable::surface_getpixel(int id, int x, int y) {
  const RSurface* s = get(id);
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
  auto pixel = surface_read(id, x, y, 1, 1);
  if (!pixel) return 0;
  const uint32_t p = pixel->pixels[0];
  // Swaps the top and bottom colour bytes and drops alpha, giving a game colour: 0xFF112233
  // becomes 0x332211.
  return int((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
}

bool CSurfaceTable::surface_copy(int dest, int x, int y, int src) {
  const RSurface* s = get(src);
  return s && surface_copy_part(dest, x, y, src, 0, 0, s->width, s->height);
}

bool CSurfaceTable::surface_copy_part(int dest, int x, int y, int src, int xs, int ys, int ws,
                                      int hs) {
  const RSurface* d = get(dest);
  const RSurface* s = get(src);
  IDevice* device = device_.device();
  if (!d || !s || !device) return false;
  // Cut the source rectangle to the source, then to where it lands in the destination.
  if (xs < 0) {
    // Cutting the source on the left moves the destination the same way: xs = -4, x = 10, ws = 20
    // becomes xs = 0, x = 14, ws = 16.
    x -= xs;
    ws += xs;
    xs = 0;
  }
  if (ys < 0) {
    y -= ys;
    hs += ys;
    ys = 0;
  }
  if (x < 0) {
    xs -= x;
    ws += x;
    x = 0;
  }
  if (y < 0) {
    ys -= y;
    hs += y;
    y = 0;
  }
  // The width is limited by what is left in both source and destination; when nothing overlaps,
  // the call returns false.
  ws = std::min({ws, s->width - xs, d->width - x});
  hs = std::min({hs, s->height - ys, d->height - y});
  if (ws < 1 || hs < 1) return false;
  // The copy goes through a bitmap in memory, with reading and uploading as separate steps, and
  // the row pitch is ws pixels.
  TBitmap32 block(ws, hs);
  if (!device->read_pixels(textures_.device_handle(s->texture), {xs, ys, ws, hs},
                           block.pixels.data()))
    return false;
  return device->upload_texture(textures_.device_handle(d->texture), x, y, ws, hs,
                                block.pixels.data(), ws);
}

RImageStrip CSurfaceTable::strip(int id) const {
  const RSurface* s = get(id);
  if (!s) return {};
  // A surface is drawn as a single image with origin 0, 0; an unknown id gives an empty strip.
  return {std::span<const int>(&s->texture, 1), s->width, s->height, 0, 0};
}

}  // namespace bk
