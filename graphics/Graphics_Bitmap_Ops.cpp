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
// out[i] = value(i) for i from 0 to n - 1, in blocks of a fixed size whose values are all
// worked out before any is stored: the compiler then works on a whole block at once with
// vector instructions, where a plain loop would go one pixel at a time.
template <class T, class F>
void FillEach(T* out, size_t n, F value) {
  constexpr size_t kBlock = 8;
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    T block[kBlock];
    for (size_t k = 0; k < kBlock; ++k) block[k] = value(i + k);
    for (size_t k = 0; k < kBlock; ++k) out[i + k] = block[k];
  }
  for (; i < n; ++i) out[i] = value(i);
}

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
    const auto replace = [&](uint32_t p) { return (p & channels) == key ? (p & keep) | put : p; };
    uint32_t* p = bitmap.pixels.data();
    FillEach(p, bitmap.pixels.size(), [&](size_t i) { return replace(p[i]); });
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
  // Everything is 32 bits wide so that the compiler can work on several pixels at once.
  const size_t width = size_t(w);
  std::vector<int32_t> marks(width * 3, 0), column(width + 2, 0);
  const std::vector<int32_t> none(width, 0);
  uint32_t* pixels = bitmap.pixels.data();
  const auto marks_of = [&](int y) { return &marks[size_t(y % 3) * width]; };
  const auto mark_row = [&](int y) {
    int32_t* m = marks_of(y);
    const uint32_t* row = pixels + size_t(y) * width;
    FillEach(m, width, [&](size_t x) { return int32_t(row[x] >> 24 == 0); });
  };
  mark_row(0);
  for (int y = 0; y < h; ++y) {
    if (y + 1 < h) mark_row(y + 1);
    const int32_t* up = y > 0 ? marks_of(y - 1) : none.data();
    const int32_t* mid = marks_of(y);
    const int32_t* down = y + 1 < h ? marks_of(y + 1) : none.data();
    int32_t* sums = column.data() + 1;
    FillEach(sums, width, [&](size_t x) { return up[x] + mid[x] + down[x]; });
    int32_t any = 0;
    for (size_t x = 0; x < width; ++x) any |= sums[x];
    if (!any) continue;
    uint32_t* row = pixels + size_t(y) * width;
    FillEach(row, width, [&](size_t x) {
      const int32_t n = sums[x - 1] + sums[x] + sums[x + 1];
      const int32_t steps = std::min(n, int32_t(row[x] >> 29));  // alpha / 32
      return row[x] - (uint32_t(steps) << 29);                   // 32 of alpha each
    });
  }
}

void bleed_colors(TBitmap32& bitmap) {
  // In place: only transparent pixels change, and only their colour, so every pixel that a
  // transparent one may take its colour from, and every alpha looked at, is as it was.
  const int w = bitmap.width, h = bitmap.height;
  if (w < 1 || h < 1 || bitmap.pixels.size() != size_t(w) * size_t(h)) return;
  const std::vector<uint32_t> outside(size_t(w), 0);  // above the top row, below the bottom
  uint32_t* pixels = bitmap.pixels.data();
  const auto visible = [](uint32_t p) { return p >= 0x01000000u; };
  for (int y = 0; y < h; ++y) {
    uint32_t* row = pixels + size_t(y) * size_t(w);
    const uint32_t* up = y > 0 ? row - w : outside.data();
    const uint32_t* down = y + 1 < h ? row + w : outside.data();
    const auto bleed = [&](int x) {
      if (visible(row[x])) return;
      uint32_t from;
      if (x > 0 && visible(row[x - 1]))
        from = row[x - 1];
      else if (x + 1 < w && visible(row[x + 1]))
        from = row[x + 1];
      else if (visible(up[x]))
        from = up[x];
      else if (visible(down[x]))
        from = down[x];
      else
        return;
      row[x] = from & 0x00FFFFFFu;
    };
    // Inside the row, blocks of pixels that are all visible, or transparent with no visible
    // neighbour, are passed over after one look at the whole block.
    constexpr int kBlock = 8;
    bleed(0);
    int x = 1;
    for (; x + kBlock < w; x += kBlock) {
      uint32_t work = 0;
      for (int k = x; k < x + kBlock; ++k)
        work |= uint32_t(row[k] >> 24 == 0) &
                uint32_t((row[k - 1] | row[k + 1] | up[k] | down[k]) >> 24 != 0);
      if (work)
        for (int k = x; k < x + kBlock; ++k) bleed(k);
    }
    for (; x < w; ++x) bleed(x);
  }
}

void make_opaque(TBitmap32& bitmap) {
  for (uint32_t& p : bitmap.pixels) p |= 0xFF000000u;
}

}  // namespace bk
