// Pixel tests: images drawn offscreen and read back from the back buffer.
#include <array>
#include <vector>

#include "Draw_Fixture.h"
#include "graphics/Graphics_Bitmap_Ops.h"
#include "graphics/Graphics_Image_Draw.h"

namespace bk {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
constexpr uint32_t kColumns[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

using ImageDraw = DrawTest;

TEST_F(ImageDraw, PlainDrawPutsTopLeftAtPositionMinusOrigin) {
  const int tex = make_texture(4, 3, [](int, int) { return kRed; });
  const std::array<int, 1> textures{tex};
  draw_image(*textures_, {textures, 4, 3, 1, 2}, 0, 10, 10);
  // Covers x 9..12 and y 8..10.
  for (int y = 7; y <= 11; ++y)
    for (int x = 8; x <= 13; ++x) {
      const bool inside = x >= 9 && x <= 12 && y >= 8 && y <= 10;
      EXPECT_EQ(rgb(x, y), inside ? kRed : 0u) << x << "," << y;
    }
}

TEST_F(ImageDraw, TransformedDrawTurnsAndMirrors) {
  // Four columns of distinct colours, two rows high.
  const int tex = make_texture(4, 2, [](int x, int) { return kColumns[x]; });
  const std::array<int, 1> textures{tex};
  const RImageStrip strip{textures, 4, 2, 0, 0};

  // 90 degrees turns counter-clockwise: the image's x axis points up the screen and covers
  // rows 16..19, its rows 0..1 become x 20..21. Pixel centres fall on texel edges, and each
  // shows the texel beyond the edge, as on the original device: row 19 shows column 1, row
  // 16 the repeated last column.
  draw_image_ext(*textures_, strip, 0, 20, 20, 1, 1, 90, 0xFFFFFF, 1);
  const uint32_t turned[4] = {kColumns[1], kColumns[2], kColumns[3], kColumns[3]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rgb(20, 19 - i), turned[i]) << i;
    EXPECT_EQ(rgb(21, 19 - i), turned[i]) << i;
  }
  EXPECT_EQ(rgb(22, 18), 0u);
  EXPECT_EQ(rgb(20, 20), 0u);
  EXPECT_EQ(rgb(20, 15), 0u);

  // x scale -1 mirrors to the left of the position: x 46..49. Pixel centres fall on texel
  // edges, so each pixel shows the texel to its right in the mirrored image, as on the
  // original device: the repeated last column at the left end, then columns 3, 2, 1.
  draw_image_ext(*textures_, strip, 0, 50, 40, -1, 1, 0, 0xFFFFFF, 1);
  const uint32_t mirrored[4] = {kColumns[3], kColumns[3], kColumns[2], kColumns[1]};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rgb(46 + i, 40), mirrored[i]) << i;
  EXPECT_EQ(rgb(45, 40), 0u);
  EXPECT_EQ(rgb(50, 40), 0u);

  // Below 0.01 degrees nothing turns.
  draw_image_ext(*textures_, strip, 0, 60, 60, 1, 1, 0.005, 0xFFFFFF, 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(rgb(60 + c, 60), kColumns[c]);
}

TEST_F(ImageDraw, NegativeSubImageCountsFromTheEnd) {
  std::vector<int> textures;
  for (uint32_t c : kColumns) textures.push_back(make_texture(2, 2, [c](int, int) { return c; }));
  const RImageStrip strip{textures, 2, 2, 0, 0};
  struct Case {
    int index;
    uint32_t expected;
  };
  for (const Case& k :
       {Case{-1, kColumns[3]}, Case{-4, kColumns[0]}, Case{5, kColumns[1]}, Case{2, kColumns[2]}}) {
    draw_image(*textures_, strip, k.index, 5, 5);
    EXPECT_EQ(rgb(5, 5), k.expected) << k.index;
  }
  // A strip without images draws nothing.
  device_->clear(0);
  draw_image(*textures_, RImageStrip{{}, 2, 2, 0, 0}, 0, 5, 5);
  EXPECT_EQ(rgb(5, 5), 0u);
}

TEST_F(ImageDraw, BlendModesOverAKnownBackground) {
  // Background 0x404040 grey; source red 0xFF2000 with alpha 0.5 (128/255).
  const int tex = make_texture(4, 4, [](int, int) { return 0xFF2000; });
  struct Case {
    int mode;
    uint32_t expected;  // per channel, computed with the factors of each mode
  };
  // normal: s·a + d·(1−a); add: s·a + d; max: s·a + d·(1−s); subtract: d·(1−s).
  const Case cases[] = {{0, 0xA03020}, {1, 0xC05040}, {2, 0x804840}, {3, 0x003840}};
  for (const Case& k : cases) {
    device_->set_blend_mode(0);
    device_->clear(0x404040);
    device_->set_blend_mode(k.mode);
    textures_->draw_texture_rect(tex, 0, 0, 4, 4, 0xFFFFFF, 128.0 / 255.0);
    const uint32_t got = rgb(1, 1), expected = k.expected;
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int(got >> shift & 0xFF), int(expected >> shift & 0xFF), 1)
          << "mode " << k.mode << " channel " << shift << " got " << std::hex << got;
  }
  device_->set_blend_mode(0);
}

TEST_F(ImageDraw, BlendFactorsByNumber) {
  // Source white with alpha 0.25 over grey 0x808080, every pair of factor numbers, each pair
  // in a cell of its own.
  const int tex = make_texture(2, 2, [](int, int) { return kWhite; });
  const double sa = 64.0 / 255.0;
  const double s = 1.0, d = 128.0 / 255.0, da = 1.0;  // the back buffer reads alpha 1
  auto factor = [&](int f) -> double {
    switch (f) {
      case 1:
        return 0;
      case 2:
        return 1;
      case 3:
        return s;
      case 4:
        return 1 - s;
      case 5:
        return sa;
      case 6:
        return 1 - sa;
      case 7:
        return da;
      case 8:
        return 1 - da;
      case 9:
        return d;
      case 10:
        return 1 - d;
      case 11:
        return std::min(sa, 1 - da);
    }
    return 0;
  };
  device_->clear(0x808080);
  for (int src = 1; src <= 11; ++src)
    for (int dest = 1; dest <= 10; ++dest) {
      device_->set_blend_mode_ext(src, dest);
      const int x = dest * 4, y = src * 4;
      textures_->draw_texture_rect(tex, x, y, x + 2, y + 2, 0xFFFFFF, sa);
    }
  device_->set_blend_mode(0);
  auto shot = device_->capture_screen(0, 0, 48, 48);
  ASSERT_TRUE(shot.has_value());
  for (int src = 1; src <= 11; ++src)
    for (int dest = 1; dest <= 10; ++dest) {
      const double expected = std::min(1.0, s * factor(src) + d * factor(dest)) * 255;
      EXPECT_NEAR(double(shot->At(dest * 4, src * 4) & 0xFF), expected, 1.5)
          << "src " << src << " dest " << dest;
    }
}

TEST_F(ImageDraw, ColourModulationAndItsSwitch) {
  const int tex = make_texture(2, 2, [](int, int) { return kWhite; });
  textures_->draw_texture_rect(tex, 0, 0, 2, 2, 0x0000FF, 1);  // game colour red (0xBBGGRR)
  EXPECT_EQ(rgb(0, 0), kRed);
  device_->set_color_modulate(false);
  textures_->draw_texture_rect(tex, 4, 0, 6, 2, 0x0000FF, 1);
  EXPECT_EQ(rgb(4, 0), kWhite);
  device_->set_color_modulate(true);
}

TEST_F(ImageDraw, OddSizedImageCoversPartOfAPowerOfTwoTexture) {
  const int tex = make_texture(
      33, 17, [](int x, int y) { return uint32_t(x * 7) << 16 | uint32_t(y * 13) << 8 | 0x40; });
  const RTexture* t = textures_->get(tex);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tex_width, 64);
  EXPECT_EQ(t->tex_height, 32);
  EXPECT_DOUBLE_EQ(textures_->texture_width(tex), 33.0 / 64.0);
  EXPECT_DOUBLE_EQ(textures_->texture_height(tex), 17.0 / 32.0);
  EXPECT_EQ(textures_->texture_width(-1), 0.0);
  EXPECT_EQ(textures_->texture_height(999), 0.0);

  // Draw the whole texture 1:1 and look at the extra column and row.
  const RQuadCorner whole[4] = {{0, 0, 0, 0, 0xFFFFFFFF},
                                {64, 0, 1, 0, 0xFFFFFFFF},
                                {64, 32, 1, 1, 0xFFFFFFFF},
                                {0, 32, 0, 1, 0xFFFFFFFF}};
  textures_->draw_quad(tex, whole);
  for (int y = 0; y < 17; ++y) EXPECT_EQ(rgb(33, y), rgb(32, y)) << y;
  for (int x = 0; x < 33; ++x) EXPECT_EQ(rgb(x, 17), rgb(x, 16)) << x;
  EXPECT_EQ(rgb(33, 17), rgb(32, 16));
  EXPECT_EQ(rgb(34, 5), 0u);  // beyond: transparent texture, background shows
  EXPECT_EQ(rgb(5, 18), 0u);
}

TEST_F(ImageDraw, TextureTableReusesTheLowestFreeEntry) {
  const int a = make_texture(2, 2, [](int, int) { return kRed; });
  const int b = make_texture(2, 2, [](int, int) { return kRed; });
  const int c = make_texture(2, 2, [](int, int) { return kRed; });
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  textures_->free_texture(a);
  textures_->free_texture(b);
  EXPECT_FALSE(textures_->texture_exists(a));
  EXPECT_EQ(make_texture(2, 2, [](int, int) { return kRed; }), a);
  EXPECT_EQ(make_texture(2, 2, [](int, int) { return kRed; }), b);
  EXPECT_EQ(textures_->create_texture(0, 5, false), -1);
  // Larger than the device takes: the texture is as large as it can be.
  const int huge = textures_->create_texture(device_->device()->max_texture_size() * 2, 5, false);
  ASSERT_GE(huge, 0);
  EXPECT_EQ(textures_->get(huge)->tex_width, device_->device()->max_texture_size());
  textures_->free_texture(huge);
  // Drawing with a freed or invalid id draws nothing.
  textures_->draw_texture_rect(-1, 0, 0, 5, 5, 0xFFFFFF, 1);
  textures_->draw_texture_rect(77, 0, 0, 5, 5, 0xFFFFFF, 1);
  EXPECT_EQ(rgb(1, 1), 0u);
}

TEST_F(ImageDraw, AlphaTextureIsWhiteWithTheGivenAlpha) {
  const std::vector<uint8_t> alpha{255, 0, 0, 255};
  const int tex = textures_->texture_from_alpha(2, 2, alpha);
  ASSERT_GE(tex, 0);
  textures_->draw_texture_rect(tex, 0, 0, 2, 2, 0x00FF00, 1);  // green glyphs
  EXPECT_EQ(rgb(0, 0), kGreen);
  EXPECT_EQ(rgb(1, 0), 0u);
  EXPECT_EQ(rgb(1, 1), kGreen);
  EXPECT_EQ(textures_->texture_from_alpha(2, 2, std::vector<uint8_t>(3)), -1);
}

TEST_F(ImageDraw, StretchedPartAndGeneral) {
  const int tex = make_texture(4, 4, [](int x, int y) {
    return x < 2 ? (y < 2 ? kRed : kGreen) : (y < 2 ? kBlue : kWhite);
  });
  const std::array<int, 1> textures{tex};
  const RImageStrip strip{textures, 4, 4, 2, 2};

  // Stretched to 8×8 with its top-left at (0, 0), origin ignored: each quadrant 4×4.
  draw_image_stretched(*textures_, strip, 0, 0, 0, 8, 8);
  EXPECT_EQ(rgb(0, 0), kRed);
  EXPECT_EQ(rgb(3, 3), kRed);
  EXPECT_EQ(rgb(4, 0), kBlue);
  EXPECT_EQ(rgb(7, 7), kWhite);
  EXPECT_EQ(rgb(8, 8), 0u);

  // The bottom-right quadrant alone at (20, 20), scaled 2: a 4×4 white square.
  draw_image_part(*textures_, strip, 0, 2, 2, 2, 2, 20, 20, 2, 2);
  EXPECT_EQ(rgb(20, 20), kWhite);
  EXPECT_EQ(rgb(23, 23), kWhite);
  EXPECT_EQ(rgb(24, 20), 0u);
  EXPECT_EQ(rgb(19, 20), 0u);

  // A part reaching left of the image is cut to it and the rest keeps its place.
  draw_image_part(*textures_, strip, 0, -1, 0, 3, 2, 40, 40);
  EXPECT_EQ(rgb(40, 40), 0u);
  EXPECT_EQ(rgb(41, 40), kRed);
  EXPECT_EQ(rgb(42, 40), kRed);
  EXPECT_EQ(rgb(43, 40), 0u);

  // General: one colour per corner over a white part.
  draw_image_general(*textures_, strip, 0, 2, 2, 2, 2, 60, 60, 1, 1, 0, 0x0000FF, 0x0000FF,
                     0x0000FF, 0x0000FF, 1);
  EXPECT_EQ(rgb(60, 60), kRed);
  EXPECT_EQ(rgb(61, 61), kRed);
}

TEST_F(ImageDraw, TiledCoversTheAreaFromThePosition) {
  const int tex = make_texture(4, 4, [](int x, int y) { return x == 0 && y == 0 ? kRed : kGreen; });
  const std::array<int, 1> textures{tex};
  draw_image_tiled(*textures_, {textures, 4, 4, 0, 0}, 0, 2, 1, 1, 1, 0xFFFFFF, 1,
                   RArea{0, 0, 16, 12});
  // Tiles start at x 2 − 4 = −2 and y 1 − 4 = −3: red corners at x 2, 6, 10, 14 and y 1, 5, 9.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(rgb(x, y), (x - 2) % 4 == 0 && (y - 1) % 4 == 0 ? kRed : kGreen) << x << "," << y;
  EXPECT_EQ(rgb(18, 2), 0u);  // the last column starts at 14 and ends at 18
}

TEST(TileStarts, FollowTheTilingRule) {
  EXPECT_EQ(tile_starts(10, 32, 0, 100, true), (std::vector<int>{-22, 10, 42, 74}));
  EXPECT_EQ(tile_starts(-10, 32, 0, 64, true), (std::vector<int>{-10, 22, 54}));
  EXPECT_EQ(tile_starts(0, 32, 100, 130, true), (std::vector<int>{96, 128}));
  EXPECT_EQ(tile_starts(40, 32, 0, 100, false), (std::vector<int>{40}));
  EXPECT_EQ(tile_starts(140, 32, 0, 100, false), (std::vector<int>{}));
  EXPECT_EQ(tile_starts(0, 0, 0, 100, true), (std::vector<int>{}));
  EXPECT_EQ(tile_starts(5, 1000, 1e15, 2e15, true).size(), 0u);  // far away: nothing, no overflow
  // A tile that ends exactly where the area starts is still placed.
  EXPECT_EQ(tile_starts(0, 32, 64, 65, true), (std::vector<int>{32, 64}));
}

TEST_F(ImageDraw, PointsLightThePixelAtTheirCoordinates) {
  // Pixel centres lie on whole coordinates, as the untextured drawing relies on.
  IDevice* d = device_->device();
  const RVertex points[2] = {{5, 5, 0, 0xFFFF0000, 0, 0}, {7, 9, 0, 0xFF00FF00, 0, 0}};
  d->draw(PrimitiveKind::PointList, 0, TextureAddress::Clamp, points);
  EXPECT_EQ(rgb(5, 5), kRed);
  EXPECT_EQ(rgb(7, 9), kGreen);
  EXPECT_EQ(rgb(6, 5), 0u);
  EXPECT_EQ(rgb(5, 6), 0u);
}

TEST_F(ImageDraw, RotatedViewTurnsTheRoom) {
  // A view of (0, 0, 200, 150) turned by 180 degrees shows the room upside down.
  const int tex = make_texture(2, 2, [](int, int) { return kRed; });
  device_->set_view_projection(0, 0, 200, 150, 180);
  textures_->draw_texture_rect(tex, 10, 10, 12, 12, 0xFFFFFF, 1);
  device_->set_view_projection(0, 0, 200, 150, 0);
  // Room pixel (10, 10) lands at (200 − 1 − 10, 150 − 1 − 10) give or take the half pixel.
  int found = 0;
  for (int y = 135; y <= 141; ++y)
    for (int x = 185; x <= 191; ++x) found += rgb(x, y) == kRed;
  EXPECT_EQ(found, 4);
  EXPECT_EQ(rgb(10, 10), 0u);
}

TEST_F(ImageDraw, BatchesShareOneDrawCallAndKeepTheirOrder) {
  const int a = make_texture(4, 4, [](int, int) { return kRed; });
  const int b = make_texture(4, 4, [](int, int) { return kBlue; });
  IDevice* d = device_->device();
  d->flush();
  const uint64_t before = d->draw_calls();
  for (int i = 0; i < 50; ++i) textures_->draw_texture_rect(a, i, 0, i + 4, 4, 0xFFFFFF, 1);
  d->flush();
  EXPECT_EQ(d->draw_calls() - before, 1u);

  // A, B, A over the same place: A must end on top, so three calls.
  const uint64_t mid = d->draw_calls();
  textures_->draw_texture_rect(a, 100, 100, 104, 104, 0xFFFFFF, 1);
  textures_->draw_texture_rect(b, 100, 100, 104, 104, 0xFFFFFF, 1);
  textures_->draw_texture_rect(a, 102, 102, 106, 106, 0xFFFFFF, 1);
  EXPECT_EQ(rgb(101, 101), kBlue);
  EXPECT_EQ(rgb(103, 103), kRed);
  EXPECT_EQ(d->draw_calls() - mid, 3u);

  // A change of state between two quads of the same texture flushes too.
  device_->clear(0);
  textures_->draw_texture_rect(a, 0, 0, 4, 4, 0xFFFFFF, 1);
  device_->set_blend_mode(1);
  textures_->draw_texture_rect(b, 0, 0, 4, 4, 0xFFFFFF, 1);
  device_->set_blend_mode(0);
  EXPECT_EQ(rgb(1, 1), 0xFF00FFu);
}

TEST_F(ImageDraw, CaptureIsCutToTheUsedBackBuffer) {
  const int tex = make_texture(2, 2, [](int, int) { return kRed; });
  textures_->draw_texture_rect(tex, 198, 148, 200, 150, 0xFFFFFF, 1);
  auto all = device_->capture_screen(-5, -5, 1000, 1000);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->width, 200);
  EXPECT_EQ(all->height, 150);
  EXPECT_EQ(all->At(199, 149), 0xFFFF0000u);
  EXPECT_EQ(all->At(0, 0), 0xFF000000u);
  EXPECT_FALSE(device_->capture_screen(0, 0, 0, 5).has_value());
  EXPECT_FALSE(device_->capture_screen(200, 0, 5, 5).has_value());
  EXPECT_EQ(device_->get_pixel(199, 149), 0x0000FF);  // game colour of red
  EXPECT_EQ(device_->get_pixel(500, 5), 0);
}

TEST_F(ImageDraw, ScreenshotBecomesAnOpaquePng) {
  // Half-transparent drawing leaves no trace in the alpha of the saved image.
  const int tex = make_texture(4, 4, [](int, int) { return kBlue; });
  textures_->draw_texture_rect(tex, 0, 0, 4, 4, 0xFFFFFF, 0.5);
  auto shot = device_->capture_screen(0, 0, 8, 8);
  ASSERT_TRUE(shot.has_value());
  make_opaque(*shot);
  const std::vector<uint8_t> png = EncodePngFile(*shot);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  auto back = DecodePngFile(png);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, *shot);
  for (uint32_t p : back->pixels) EXPECT_EQ(p >> 24, 255u);
  EXPECT_NEAR(int(back->At(1, 1) & 0xFF), 128, 1);
}

TEST_F(ImageDraw, ScreenFilesArePngOrBitmap) {
  const int tex = make_texture(2, 2, [](int, int) { return kGreen; });
  textures_->draw_texture_rect(tex, 1, 1, 3, 3, 0xFFFFFF, 0.5);
  const std::vector<uint8_t> png = device_->screen_file(0, 0, 4, 4, true);
  auto from_png = DecodePngFile(png);
  ASSERT_TRUE(from_png.has_value());
  EXPECT_EQ(from_png->width, 4);
  for (uint32_t p : from_png->pixels) EXPECT_EQ(p >> 24, 255u);
  EXPECT_NEAR(int(from_png->At(1, 1) >> 8 & 0xFF), 128, 1);
  const std::vector<uint8_t> bmp = device_->screen_file(0, 0, 4, 4, false);
  ASSERT_GT(bmp.size(), 2u);
  EXPECT_EQ(bmp[0], 'B');
  auto from_bmp = DecodeBitmapFile(bmp);
  ASSERT_TRUE(from_bmp.has_value());
  EXPECT_EQ(*from_bmp, *from_png);
  EXPECT_TRUE(device_->screen_file(0, 0, 0, 0, true).empty());
}

}  // namespace
}  // namespace bk
