/*
 * Tests building, merging and testing collision masks. Masks are built from images under each
 * shape and box mode and checked against a pixel-by-pixel rule, and merged masks are checked
 * against their parts. Placed masks are tested against each other and against points, rectangles,
 * ellipses and lines, including mirrored, scaled and rotated placements and boxes at the top of
 * the int32 range. Image and Bits turn masks into strings of rows, and Place builds a placed mask
 * with the box an unrotated instance would get.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "runtime/Sprite_Mask.h"

namespace bk {
namespace {

// An image with alpha 255 where the pattern has '#', else alpha 0.
TBitmap32 Image(std::initializer_list<const char*> rows) {
  // The width comes from the first row, and every row is read up to that many characters.
  int h = int(rows.size()), w = int(std::strlen(*rows.begin()));
  TBitmap32 image(w, h);
  int y = 0;
  for (const char* row : rows) {
    // Only alpha differs between the two pixel values, so only alpha can decide the mask.
    for (int x = 0; x < w; ++x) image.At(x, y) = row[x] == '#' ? 0xFF000000u : 0x00FFFFFFu;
    ++y;
  }
  return image;
}

std::string Bits(const TMask& m) {
  std::string out;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) out += m.At(x, y) ? '#' : '.';
    // Each row ends in '/', so a 3-wide, 2-high clear mask reads ".../.../".
    out += '/';
  }
  return out;
}

TEST(MaskBuildTest, BoxModesAndShapes) {
  TBitmap32 blob = Image({".....", ".##..", ".###.", ".....", "....."});
  struct Case {
    const char* name;
    MaskShape shape;
    MaskBoxMode mode;
    RRect manual;
    RRect box;
    const char* bits;
  };
  // Automatic shrinks the box to the solid pixels (columns 1..3, rows 1..2), and a rectangle fills
  // that box. Full uses the whole 5x5 image, and disk and diamond fill it with their shape
  // whatever the image holds. The manual box {3, -2, 9, 1} is clipped to the image as {3, 0, 4, 1}
  // and filled.
  const Case cases[] = {
      {"precise automatic",
       kMaskPrecise,
       kMaskBoxAutomatic,
       {},
       {1, 1, 3, 2},
       "...../.##../.###./...../...../"},
      {"rectangle automatic",
       kMaskRectangle,
       kMaskBoxAutomatic,
       {},
       {1, 1, 3, 2},
       "...../.###./.###./...../...../"},
      {"precise full",
       kMaskPrecise,
       kMaskBoxFull,
       {},
       {0, 0, 4, 4},
       "...../.##../.###./...../...../"},
      {"disk full", kMaskDisk, kMaskBoxFull, {}, {0, 0, 4, 4}, ".###./#####/#####/#####/.###./"},
      {"diamond full",
       kMaskDiamond,
       kMaskBoxFull,
       {},
       {0, 0, 4, 4},
       "..#../.###./#####/.###./..#../"},
      {"manual clamped",
       kMaskRectangle,
       kMaskBoxManual,
       {3, -2, 9, 1},
       {3, 0, 4, 1},
       "...##/...##/...../...../...../"},
  };
  for (const Case& c : cases) {
    TMask m = BuildMask(&blob, 0, c.shape, c.manual, c.mode);
    EXPECT_EQ(m.bbox, c.box) << c.name;
    EXPECT_EQ(Bits(m), c.bits) << c.name;
  }
}

TEST(MaskBuildTest, TransparentImageAndNoImage) {
  TBitmap32 clear = Image({"...", "..."});
  TMask m = BuildMask(&clear, 0, kMaskPrecise, {}, kMaskBoxAutomatic);
  // An image with no solid pixel gets an inverted box, with left w-1 and top h-1 but right and
  // bottom 0. This is the same starting box the reference loop below uses.
  EXPECT_EQ(m.bbox, (RRect{2, 1, 0, 0}));
  EXPECT_EQ(Bits(m), ".../.../");
  TMask none = BuildMask(nullptr, 0, kMaskRectangle, {}, kMaskBoxFull);
  // Without an image the mask has no width and an all-zero box.
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.bbox, RRect{});
  // The tolerance compares with alpha strictly.
  TBitmap32 half(1, 1, 0x80000000u);
  // Alpha 0x80 is 128, which is solid above a tolerance of 127 but not above 128.
  EXPECT_TRUE(BuildMask(&half, 127, kMaskPrecise, {}, kMaskBoxAutomatic).At(0, 0));
  EXPECT_FALSE(BuildMask(&half, 128, kMaskPrecise, {}, kMaskBoxAutomatic).At(0, 0));
}

// Masks of images with a scattering of solid pixels, at sizes across the ways the image is
// read, against the rule pixel by pixel; and masks merged into one.
TEST(MaskBuildTest, PreciseAutomaticMasksAndTheirMergeAtEverySize) {
  uint32_t seed = 777;
  const auto next = [&seed](uint32_t n) {
    // A fixed seed makes every run build the same images, and the result is taken from the upper
    // bits of the seed.
    seed = seed * 134775813u + 1;
    return (seed >> 16) % n;
  };
  const auto random_image = [&](int w, int h, uint32_t solid_in) {
    TBitmap32 image(w, h);
    // About one pixel in solid_in gets a random alpha, and the rest get alpha 0.
    for (uint32_t& p : image.pixels) p = (next(solid_in) == 0 ? next(256) : 0) << 24 | 0x123456;
    return image;
  };
  for (int w : {1, 3, 8, 9, 17, 33})
    for (int h : {1, 2, 8, 9, 20})
      for (uint32_t solid_in : {2u, 40u})
        for (int tolerance : {0, 100}) {
          SCOPED_TRACE(testing::Message()
                       << w << " x " << h << " 1/" << solid_in << " above " << tolerance);
          const TBitmap32 image = random_image(w, h, solid_in);
          std::string bits;
          // The box starts inverted so that the first solid pixel sets every edge through min and
          // max. With no solid pixel it stays as it is, matching what BuildMask gives a clear
          // image.
          RRect box{w - 1, h - 1, 0, 0};
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
              // This is the reference rule: a pixel is solid only when its alpha is strictly above
              // the tolerance.
              const bool solid = int(image.At(x, y) >> 24) > tolerance;
              bits += solid ? '#' : '.';
              if (solid)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
            bits += '/';
          }
          const TMask mask = BuildMask(&image, tolerance, kMaskPrecise, {}, kMaskBoxAutomatic);
          ASSERT_EQ(Bits(mask), bits);
          ASSERT_EQ(mask.bbox, box);

          // Merged with a mask of another width, and of another height.
          for (const auto& [w2, h2] : {std::pair{w + 5, h}, std::pair{std::max(w - 1, 1), h + 1}}) {
            const TBitmap32 other_image = random_image(w2, h2, solid_in);
            const TMask other =
                BuildMask(&other_image, tolerance, kMaskPrecise, {}, kMaskBoxAutomatic);
            TMask merged = mask;
            MergeMask(merged, other);
            for (int x = 0; x < w; ++x)
              for (int y = 0; y < h; ++y)
                ASSERT_EQ(merged.At(x, y), mask.At(x, y) || other.At(x, y)) << x << "," << y;
            // Only the left and bottom edges of the merged box are checked, each as the extreme of
            // the two boxes.
            EXPECT_EQ(merged.bbox.left, std::min(mask.bbox.left, other.bbox.left));
            EXPECT_EQ(merged.bbox.bottom, std::max(mask.bbox.bottom, other.bbox.bottom));
          }
        }
}

RPlacedMask Place(const TMask& m, int x, int y, int ox = 0, int oy = 0, double sx = 1,
                  double sy = 1, double angle = 0) {
  RPlacedMask p{&m, {}, {x, y, ox, oy, sx, sy, angle}};
  // The room box of an unrotated mask, as the instance box gives it.
  double l = (0 - ox) * sx + x, r = (m.width - ox) * sx + x - 1;
  double t = (0 - oy) * sy + y, b = (m.height - oy) * sy + y - 1;
  p.box = {int32_t(std::min(l, r)), int32_t(std::min(t, b)), int32_t(std::max(l, r)),
           int32_t(std::max(t, b))};
  return p;
}

TEST(MaskTestTest, TouchingBoxesDoNotCollideOverlappingDo) {
  TBitmap32 solid(16, 16, 0xFF000000u);
  TMask m = BuildMask(&solid, 0, kMaskPrecise, {}, kMaskBoxAutomatic);
  // At x 16 the two boxes, 0..15 and 16..31, only touch.
  EXPECT_FALSE(MasksCollide(Place(m, 0, 0), Place(m, 16, 0)));
  EXPECT_TRUE(MasksCollide(Place(m, 0, 0), Place(m, 15, 0)));
  // Transparent parts do not collide even where the boxes overlap.
  TBitmap32 left_half = Image({"##..", "##..", "##..", "##.."});
  TMask half = BuildMask(&left_half, 0, kMaskPrecise, {}, kMaskBoxFull);
  // The solid columns are 0..1 in each mask, so at an offset of 2 they cover 0..1 and 2..3 and
  // share no pixel. At an offset of 1 they share column 1.
  EXPECT_FALSE(MasksCollide(Place(half, 0, 0), Place(half, 2, 0)));
  EXPECT_TRUE(MasksCollide(Place(half, 0, 0), Place(half, 1, 0)));
  // The same through the scaled path: scale 2 doubles the reach.
  EXPECT_TRUE(MasksCollide(Place(half, 0, 0, 0, 0, 2, 2), Place(half, 3, 0)));
  EXPECT_FALSE(MasksCollide(Place(half, 0, 0, 0, 0, 2, 2), Place(half, 4, 0)));
}

TEST(MaskTestTest, MirroredAndRotatedSampling) {
  TBitmap32 column = Image({"#...", "#...", "#...", "#..."});
  TMask m = BuildMask(&column, 0, kMaskPrecise, {}, kMaskBoxFull);
  RPlacedMask mirrored = Place(m, 100, 0, 0, 0, -1, 1);
  // Mirrored at x 100, the solid column 0 lands only on x 100.
  EXPECT_TRUE(MaskMeetsPoint(mirrored, 100, 2));
  EXPECT_FALSE(MaskMeetsPoint(mirrored, 99, 2));
  EXPECT_FALSE(MaskMeetsPoint(mirrored, 101, 2));

  // A 9x9 square about its centre, turned 45 degrees, becomes a diamond.
  TBitmap32 square(9, 9, 0xFF000000u);
  TMask sq = BuildMask(&square, 0, kMaskPrecise, {}, kMaskBoxFull);
  // The box is given by hand, wider than the square, and origin 4,4 puts the square's centre at
  // (50, 50).
  RPlacedMask turned{&sq, {40, 40, 60, 60}, {50, 50, 4, 4, 1, 1, 45}};
  // The turned square's corner reaches about 6.4 from the centre along each axis, and (56, 50) is
  // 6 away.
  EXPECT_TRUE(MaskMeetsPoint(turned, 56, 50));   // along an axis, past the square's edge
  // (54, 54) is about 5.7 from the centre along a diagonal, past the square's half-width of 4.5 in
  // that direction.
  EXPECT_FALSE(MaskMeetsPoint(turned, 54, 54));  // the square's corner is cut away
  EXPECT_TRUE(MaskMeetsPoint(turned, 50, 50));
}

TEST(MaskTestTest, ShapesAgainstAMask) {
  TBitmap32 corner = Image({"#.........", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", "..........", ".........."});
  TMask m = BuildMask(&corner, 0, kMaskPrecise, {}, kMaskBoxFull);
  // The only solid pixel of this mask is at (0, 0).
  RPlacedMask p = Place(m, 0, 0);
  EXPECT_TRUE(MaskMeetsRectangle(p, 0, 0, 9, 9));
  EXPECT_FALSE(MaskMeetsRectangle(p, 1, 0, 9, 9));
  // The ellipse spanning -9..9 is centred on the pixel, so it meets it.
  EXPECT_FALSE(MaskMeetsEllipse(p, 0, 0, 9, 9));  // the corner lies outside the ellipse
  EXPECT_TRUE(MaskMeetsEllipse(p, -9, -9, 9, 9));
  EXPECT_TRUE(MaskMeetsEllipse(p, 0, 0, 0, 5));  // flat: the rectangle it covers
  EXPECT_TRUE(MaskMeetsLine(p, 0, 0, 9, 3));
  // Starting at x 1 and running rightwards, the line never reaches column 0.
  EXPECT_FALSE(MaskMeetsLine(p, 1, 0, 9, 3));
  EXPECT_TRUE(MaskMeetsLine(p, 0, 5, 0, -5));  // vertical: a one-pixel-wide rectangle
  EXPECT_TRUE(MaskMeetsLine(p, 9, 9, 0, 0));   // either direction
}

TEST(MaskTestTest, BoxesAtTheEdgeOfTheIntegerRangeEndTheirScan) {
  // A transparent mask is scanned to the end of the region, which here is the largest
  // integer: the scans must stop there and find nothing.
  const int32_t top = std::numeric_limits<int32_t>::max();
  TBitmap32 clear(4, 4, 0x00000000u);
  TMask m = BuildMask(&clear, 0, kMaskPrecise, {}, kMaskBoxFull);
  // Both masks are clear and their boxes overlap, so each test below gets past the box check and
  // scans up to the largest integer.
  RPlacedMask edge{&m, {top - 3, top - 3, top, top}, {top - 3, top - 3, 0, 0, 1, 1, 0}};
  RPlacedMask other{&m, {top - 2, top - 2, top, top}, {top - 2, top - 2, 0, 0, 1, 1, 0}};
  EXPECT_FALSE(MaskMeetsRectangle(edge, top - 1, top - 1, top, top));
  EXPECT_FALSE(MaskMeetsEllipse(edge, top - 3, top - 3, top, top));
  EXPECT_FALSE(MaskMeetsLine(edge, top - 10, top - 12, top, top - 1));
  EXPECT_FALSE(MasksCollide(edge, other));
}

}  // namespace
}  // namespace bk
