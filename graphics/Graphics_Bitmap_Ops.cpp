// Image operations and the PNG form of TBitmap32.
#include "graphics/Graphics_Bitmap_Ops.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Platform_Image.h"

namespace bk {

std::vector<uint8_t> EncodePngFile(const TBitmap32& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1 ||
      bitmap.pixels.size() != size_t(bitmap.width) * bitmap.height)
    return {};
  return encode_png(bitmap.width, bitmap.height, bitmap.pixels.data());
}

std::optional<TBitmap32> DecodePngFile(std::span<const uint8_t> file) {
  TBitmap32 bitmap;
  if (!decode_png(file, bitmap.width, bitmap.height, bitmap.pixels)) return std::nullopt;
  return bitmap;
}

namespace {
int channel(uint32_t p, int shift) {
  return int(p >> shift & 0xFF);
}
bool within(uint32_t a, uint32_t b, int shift, int tolerance) {
  return std::abs(channel(a, shift) - channel(b, shift)) <= tolerance;
}
}  // namespace

void replace_color(TBitmap32& bitmap, uint32_t old_color, int tolerance, uint32_t new_color,
                   bool with_alpha, bool set_alpha) {
  for (uint32_t& p : bitmap.pixels) {
    if (!within(p, old_color, 0, tolerance) || !within(p, old_color, 8, tolerance) ||
        !within(p, old_color, 16, tolerance))
      continue;
    if (with_alpha && !within(p, old_color, 24, tolerance)) continue;
    p = set_alpha ? new_color : (p & 0xFF000000u) | (new_color & 0x00FFFFFFu);
  }
}

void make_transparent(TBitmap32& bitmap, uint32_t color, int tolerance) {
  replace_color(bitmap, color, tolerance, color & 0x00FFFFFFu, false, true);
}

void make_transparent_from_corner(TBitmap32& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1) return;
  make_transparent(bitmap, bitmap.At(0, bitmap.height - 1), 0);
}

void alpha_from_image(TBitmap32& bitmap, const TBitmap32& other) {
  const int w = std::min(bitmap.width, other.width), h = std::min(bitmap.height, other.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t o = other.At(x, y);
      uint32_t& p = bitmap.At(x, y);
      const uint32_t a = (p >> 24) * uint32_t(channel(o, 0) + channel(o, 8) + channel(o, 16)) / 765;
      p = (p & 0x00FFFFFFu) | a << 24;
    }
}

void smooth_edges(TBitmap32& bitmap) {
  const TBitmap32 before = bitmap;
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      if (before.At(x, y) >> 24 != 0) continue;
      for (int ny = std::max(0, y - 1); ny <= std::min(bitmap.height - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(bitmap.width - 1, x + 1); ++nx) {
          uint32_t& p = bitmap.At(nx, ny);
          const uint32_t a = p >> 24;
          if (a >= 32) p = (p & 0x00FFFFFFu) | (a - 32) << 24;
        }
    }
}

void bleed_colors(TBitmap32& bitmap) {
  const TBitmap32 before = bitmap;
  const int w = bitmap.width, h = bitmap.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (before.At(x, y) >> 24 != 0) continue;
      const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const uint32_t n = before.At(nx, ny);
        if (n >> 24 == 0) continue;
        bitmap.At(x, y) = n & 0x00FFFFFFu;
        break;
      }
    }
}

void make_opaque(TBitmap32& bitmap) {
  for (uint32_t& p : bitmap.pixels) p |= 0xFF000000u;
}

}  // namespace bk
