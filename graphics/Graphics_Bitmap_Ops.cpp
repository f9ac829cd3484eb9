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
  const uint32_t keep = set_alpha ? 0 : 0xFF000000u,
                 put = set_alpha ? new_color : new_color & 0x00FFFFFFu;
  if (tolerance == 0) {
    // Exact matches only: one comparison of the channels that count.
    const uint32_t channels = with_alpha ? 0xFFFFFFFFu : 0x00FFFFFFu, key = old_color & channels;
    for (uint32_t& p : bitmap.pixels)
      if ((p & channels) == key) p = (p & keep) | put;
    return;
  }
  for (uint32_t& p : bitmap.pixels) {
    if (!within(p, old_color, 0, tolerance) || !within(p, old_color, 8, tolerance) ||
        !within(p, old_color, 16, tolerance))
      continue;
    if (with_alpha && !within(p, old_color, 24, tolerance)) continue;
    p = (p & keep) | put;
  }
}

void make_transparent(TBitmap32& bitmap, uint32_t color, int tolerance) {
  replace_color(bitmap, color, tolerance, color & 0x00FFFFFFu, false, true);
}

void make_transparent_from_corner(TBitmap32& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1 ||
      bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height))
    return;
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
  const int w = bitmap.width, h = bitmap.height;
  if (w < 1 || h < 1 || bitmap.pixels.size() != size_t(w) * size_t(h)) return;
  // A pixel with n transparent pixels around it (itself included, the image as it was)
  // loses 32 n times while it has 32 to lose: min(n, alpha / 32) times 32 in one go. Which
  // pixels are transparent is noted for each row before any pixel near it changes: three
  // rows of marks in turn, and their sums down each column with a column of 0 on each side.
  std::vector<uint8_t> marks(size_t(w) * 3, 0);
  std::vector<uint8_t> column(size_t(w) + 2, 0);
  uint32_t* pixels = bitmap.pixels.data();
  const auto mark_row = [&](int y) {
    uint8_t* m = &marks[size_t(y % 3) * size_t(w)];
    const uint32_t* row = pixels + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) m[x] = row[x] < 0x01000000u;
  };
  const std::vector<uint8_t> none(size_t(w), 0);
  mark_row(0);
  for (int y = 0; y < h; ++y) {
    if (y + 1 < h) mark_row(y + 1);
    const uint8_t* up = y > 0 ? &marks[size_t((y - 1) % 3) * size_t(w)] : none.data();
    const uint8_t* mid = &marks[size_t(y % 3) * size_t(w)];
    const uint8_t* down = y + 1 < h ? &marks[size_t((y + 1) % 3) * size_t(w)] : none.data();
    uint8_t* sums = column.data() + 1;
    unsigned any = 0;
    for (int x = 0; x < w; ++x) {
      sums[x] = uint8_t(up[x] + mid[x] + down[x]);
      any |= sums[x];
    }
    if (!any) continue;
    uint32_t* row = pixels + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      const uint32_t n = uint32_t(sums[x - 1] + sums[x] + sums[x + 1]);
      const uint32_t a = row[x] >> 24, steps = std::min(n, a >> 5);
      row[x] -= steps << 29;  // 32 of alpha
    }
  }
}

void bleed_colors(TBitmap32& bitmap) {
  // In place: only transparent pixels change, and only their colour, so every pixel that a
  // transparent one may take its colour from, and every alpha looked at, is as it was.
  const int w = bitmap.width, h = bitmap.height;
  if (w < 1 || h < 1 || bitmap.pixels.size() != size_t(w) * size_t(h)) return;
  uint32_t* pixels = bitmap.pixels.data();
  const auto visible = [](uint32_t p) { return p >= 0x01000000u; };
  for (int y = 0; y < h; ++y) {
    uint32_t* row = pixels + size_t(y) * size_t(w);
    const uint32_t* up = y > 0 ? row - w : nullptr;
    const uint32_t* down = y + 1 < h ? row + w : nullptr;
    for (int x = 0; x < w; ++x) {
      if (visible(row[x])) continue;
      uint32_t from;
      if (x > 0 && visible(row[x - 1]))
        from = row[x - 1];
      else if (x + 1 < w && visible(row[x + 1]))
        from = row[x + 1];
      else if (up && visible(up[x]))
        from = up[x];
      else if (down && visible(down[x]))
        from = down[x];
      else
        continue;
      row[x] = from & 0x00FFFFFFu;
    }
  }
}

void make_opaque(TBitmap32& bitmap) {
  for (uint32_t& p : bitmap.pixels) p |= 0xFF000000u;
}

}  // namespace bk
