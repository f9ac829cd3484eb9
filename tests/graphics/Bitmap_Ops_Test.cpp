// Image operations on TBitmap32 and its PNG form.
#include <gtest/gtest.h>

#include "graphics/Graphics_Bitmap_Ops.h"

namespace bk {
namespace {

constexpr uint32_t kMagenta = 0xFFFF00FF, kNearMagenta = 0xFFFE00FF, kRed = 0xFFFF0000,
                   kWhite = 0xFFFFFFFF;

TEST(BitmapOps, TransparentFromCornerTakesOnlyTheExactColour) {
  TBitmap32 b(3, 2, kRed);
  b.At(0, 1) = kMagenta;  // bottom-left
  b.At(2, 0) = kMagenta;
  b.At(1, 1) = kNearMagenta;
  make_transparent_from_corner(b);
  EXPECT_EQ(b.At(0, 1), 0x00FF00FFu);
  EXPECT_EQ(b.At(2, 0), 0x00FF00FFu);
  EXPECT_EQ(b.At(1, 1), kNearMagenta);
  EXPECT_EQ(b.At(0, 0), kRed);
  TBitmap32 empty;
  make_transparent_from_corner(empty);  // no pixels, nothing to do
}

TEST(BitmapOps, ReplaceColorWithinTolerance) {
  struct Case {
    uint32_t pixel;
    int tolerance;
    bool with_alpha, set_alpha;
    uint32_t expected;
  };
  const uint32_t old_color = 0xFF804020, new_color = 0x10FFFFFF;
  const Case cases[] = {
      {0xFF804020, 0, false, false, 0xFFFFFFFF},  // exact match keeps its alpha
      {0xFF804020, 0, false, true, 0x10FFFFFF},   // ... or takes the new alpha
      {0xFF844424, 4, false, false, 0xFFFFFFFF},  // every channel within 4
      {0xFF854020, 4, false, false, 0xFF854020},  // red 5 away
      {0x80804020, 0, false, false, 0x80FFFFFF},  // alpha ignored without with_alpha
      {0x80804020, 0, true, false, 0x80804020},   // alpha counts with with_alpha
      {0xFC804020, 3, true, true, 0x10FFFFFF},
  };
  for (const Case& k : cases) {
    TBitmap32 b(1, 1, k.pixel);
    replace_color(b, old_color, k.tolerance, new_color, k.with_alpha, k.set_alpha);
    EXPECT_EQ(b.pixels[0], k.expected)
        << std::hex << k.pixel << " tolerance " << std::dec << k.tolerance;
  }
}

TEST(BitmapOps, MakeTransparentGivesTheColourWithAlphaZero) {
  TBitmap32 b(2, 1, 0xFF101010);
  b.At(1, 0) = 0xFF121212;
  make_transparent(b, 0xFF111111, 1);
  EXPECT_EQ(b.At(0, 0), 0x00111111u);
  EXPECT_EQ(b.At(1, 0), 0x00111111u);
}

TEST(BitmapOps, AlphaFromImageOverTheCommonArea) {
  TBitmap32 b(3, 1, 0xFF0000FF);
  b.At(1, 0) = 0x800000FF;
  TBitmap32 other(2, 2, 0xFFFFFFFF);
  other.At(0, 0) = 0xFF808080;  // 384 / 765 of full
  alpha_from_image(b, other);
  EXPECT_EQ(b.At(0, 0) >> 24, 255u * 384 / 765);
  EXPECT_EQ(b.At(1, 0) >> 24, 128u);
  EXPECT_EQ(b.At(2, 0), 0xFF0000FFu);  // outside the other image
  EXPECT_EQ(b.At(0, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST(BitmapOps, SmoothEdgesFadesNeighboursOfTransparentPixelsOnce) {
  // One transparent pixel in the middle of a 5×5 opaque image.
  TBitmap32 b(5, 5, kWhite);
  b.At(2, 2) = 0x00FFFFFF;
  b.At(0, 0) =
      0x10FFFFFF;  // alpha below 32 would not lose any; it has no transparent neighbour anyway
  smooth_edges(b);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint32_t a = b.At(x, y) >> 24;
      if (x == 2 && y == 2)
        EXPECT_EQ(a, 0u);
      else if (x >= 1 && x <= 3 && y >= 1 && y <= 3)
        EXPECT_EQ(a, 223u) << x << "," << y;
      else if (x == 0 && y == 0)
        EXPECT_EQ(a, 0x10u);
      else
        EXPECT_EQ(a, 255u) << x << "," << y;
    }
  // A pixel between two transparent ones loses 32 for each; alpha below 32 stays.
  TBitmap32 c(3, 1, 0xFFFFFFFF);
  c.At(0, 0) = 0;
  c.At(2, 0) = 0;
  smooth_edges(c);
  EXPECT_EQ(c.At(1, 0) >> 24, 255u - 64);
  TBitmap32 d(2, 1, 0x1FFFFFFF);
  d.At(0, 0) = 0;
  smooth_edges(d);
  EXPECT_EQ(d.At(1, 0) >> 24, 0x1Fu);
}

TEST(BitmapOps, BleedColorsTakesTheFirstVisibleNeighbour) {
  // Row: transparent, red, transparent, transparent; below each a blue pixel.
  TBitmap32 b(4, 2, 0xFF0000FF);
  b.At(0, 0) = 0x00000000;
  b.At(1, 0) = kRed;
  b.At(2, 0) = 0x00000000;
  b.At(3, 0) = 0x00000000;
  bleed_colors(b);
  EXPECT_EQ(b.At(0, 0), 0x00FF0000u);  // right neighbour red
  EXPECT_EQ(b.At(2, 0), 0x00FF0000u);  // left neighbour red comes first
  EXPECT_EQ(b.At(3, 0), 0x000000FFu);  // left and right transparent, no upper: the lower blue
  EXPECT_EQ(b.At(1, 0), kRed);
}

// The rules as stated, one pixel and one neighbour at a time on a copy of the image, to
// hold the operations to at every size, whatever blocks of pixels they work in.
TBitmap32 SmoothedByTheRule(const TBitmap32& before) {
  TBitmap32 after = before;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      if (before.At(x, y) >> 24 != 0) continue;
      for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          if (nx < 0 || ny < 0 || nx >= before.width || ny >= before.height) continue;
          uint32_t& p = after.At(nx, ny);
          if (p >> 24 >= 32) p -= 32u << 24;
        }
    }
  return after;
}

TBitmap32 BledByTheRule(const TBitmap32& before) {
  TBitmap32 after = before;
  const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      if (before.At(x, y) >> 24 != 0) continue;
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx < 0 || ny < 0 || nx >= before.width || ny >= before.height) continue;
        if (before.At(nx, ny) >> 24 == 0) continue;
        after.At(x, y) = before.At(nx, ny) & 0xFFFFFF;
        break;
      }
    }
  return after;
}

TEST(BitmapOps, TransparencySmoothingAndBleedingFollowTheRuleAtEverySize) {
  // Alphas around the steps of 32, many fully transparent; colours from a few, so that the
  // corner's colour turns up elsewhere too. Sparse images have a visible pixel here and there
  // with only transparent ones around it.
  const uint32_t alphas[] = {0, 0, 0, 255, 255, 255, 31, 32, 33, 64, 200, 0x80};
  const uint32_t colors[] = {0xFF00FF, 0x102030, 0xFFFFFF, 0x00FF00, 0xFF00FF};
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 134775813u + 1;
    return (seed >> 16) % n;
  };
  for (bool sparse : {false, true})
    for (int w : {1, 2, 7, 8, 9, 10, 16, 17, 26, 40})
      for (int h : {1, 2, 3, 4, 9}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h << (sparse ? " sparse" : ""));
        TBitmap32 image(w, h);
        for (uint32_t& p : image.pixels)
          p = (sparse && next(12) != 0 ? 0 : alphas[next(12)] << 24) | colors[next(5)];
        TBitmap32 expected = image;
        const uint32_t corner = image.At(0, h - 1) & 0xFFFFFF;
        for (uint32_t& p : expected.pixels)
          if ((p & 0xFFFFFF) == corner) p = corner;
        make_transparent_from_corner(image);
        ASSERT_EQ(image, expected);
        expected = SmoothedByTheRule(image);
        smooth_edges(image);
        ASSERT_EQ(image, expected);
        expected = BledByTheRule(image);
        bleed_colors(image);
        ASSERT_EQ(image, expected);
      }
}

TEST(BitmapPng, RoundTripKeepsAlphaAndRejectsGarbage) {
  TBitmap32 b(3, 2);
  for (int i = 0; i < 6; ++i) b.pixels[i] = 0x01020304u * uint32_t(i + 1) | uint32_t(i * 40) << 24;
  const std::vector<uint8_t> png = EncodePngFile(b);
  ASSERT_FALSE(png.empty());
  auto back = DecodePngFile(png);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, b);
  EXPECT_TRUE(EncodePngFile(TBitmap32()).empty());
  const std::vector<uint8_t> junk{0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(DecodePngFile(junk).has_value());
}

}  // namespace
}  // namespace bk
