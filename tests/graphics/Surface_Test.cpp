// Surfaces as render targets, read back offscreen.
#include <array>

#include "Draw_Fixture.h"
#include "graphics/Graphics_Image_Draw.h"

namespace bk {
namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

using Surfaces = DrawTest;

TEST_F(Surfaces, DrawIntoASurfaceAndThenOntoTheScreen) {
  const int s = surfaces_->surface_create(20, 10);
  ASSERT_GE(s, 0);
  EXPECT_EQ(surfaces_->surface_get_width(s), 20);
  EXPECT_EQ(surfaces_->surface_get_height(s), 10);
  const int tex = make_texture(2, 2, [](int, int) { return kRed; });

  ASSERT_TRUE(surfaces_->surface_set_target(s));
  EXPECT_EQ(surfaces_->current_target(), s);
  device_->clear_alpha(0xFF0000, 1);  // blue (0xBBGGRR), in the surface's own coordinates
  textures_->draw_texture_rect(tex, 18, 8, 20, 10, 0xFFFFFF, 1);  // its bottom-right corner
  surfaces_->surface_reset_target();
  EXPECT_EQ(surfaces_->current_target(), -1);

  // The screen did not get any of that.
  EXPECT_EQ(rgb(0, 0), 0u);
  EXPECT_EQ(rgb(19, 9), 0u);
  EXPECT_EQ(surfaces_->surface_getpixel(s, 19, 9), 0x0000FF);
  EXPECT_EQ(surfaces_->surface_getpixel(s, 0, 0), 0xFF0000);
  EXPECT_EQ(surfaces_->surface_getpixel(s, 20, 0), 0);  // outside

  // Drawn upright at (50, 60) with the surface's own size.
  draw_image(*textures_, surfaces_->strip(s), 0, 50, 60);
  EXPECT_EQ(rgb(50, 60), kBlue);
  EXPECT_EQ(rgb(68, 68), kRed);
  EXPECT_EQ(rgb(69, 69), kRed);
  EXPECT_EQ(rgb(67, 67), kBlue);
  EXPECT_EQ(rgb(70, 60), 0u);
  EXPECT_EQ(rgb(50, 70), 0u);
}

TEST_F(Surfaces, TargetRulesAndLowestFreeReuse) {
  const int a = surfaces_->surface_create(8, 8);
  const int b = surfaces_->surface_create(8, 8);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(surfaces_->surface_create(0, 8), -1);
  EXPECT_FALSE(surfaces_->surface_set_target(99));

  ASSERT_TRUE(surfaces_->surface_set_target(a));
  EXPECT_TRUE(surfaces_->surface_set_target(a));  // again: nothing changes
  EXPECT_EQ(surfaces_->current_target(), a);
  ASSERT_TRUE(surfaces_->surface_set_target(b));  // switches over through the screen
  EXPECT_EQ(surfaces_->current_target(), b);
  surfaces_->surface_free(b);  // freeing the target returns drawing to the screen
  EXPECT_EQ(surfaces_->current_target(), -1);
  EXPECT_EQ(device_->device()->render_target(), 0);
  EXPECT_EQ(device_->viewport(), (RScreenRect{0, 0, 200, 150}));
  EXPECT_FALSE(surfaces_->surface_exists(b));
  EXPECT_EQ(surfaces_->surface_get_texture(b), -1);
  EXPECT_EQ(surfaces_->surface_create(4, 4), b);
}

TEST_F(Surfaces, DeviceResetFreesEverySurfaceButKeepsTextures) {
  const int s = surfaces_->surface_create(16, 16);
  const int tex = make_texture(2, 2, [](int, int) { return kRed; });
  ASSERT_TRUE(surfaces_->surface_set_target(s));
  ASSERT_TRUE(device_->reset_device());
  EXPECT_FALSE(surfaces_->surface_exists(s));
  EXPECT_EQ(surfaces_->current_target(), -1);
  EXPECT_EQ(device_->device()->render_target(), 0);
  // Drawing goes on on the screen with the same textures and states.
  device_->clear(0);
  textures_->draw_texture_rect(tex, 3, 3, 5, 5, 0xFFFFFF, 1);
  EXPECT_EQ(rgb(4, 4), kRed);
}

TEST_F(Surfaces, SurfaceKeepsItsAlphaUnlikeTheScreen) {
  // Surfaces have an alpha channel, the back buffer reads opaque.
  const int s = surfaces_->surface_create(4, 4);
  ASSERT_TRUE(surfaces_->surface_set_target(s));
  device_->clear_alpha(0x00FF00, 0.25);
  surfaces_->surface_reset_target();
  auto pixels = surfaces_->surface_read(s, 0, 0, 4, 4);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_NEAR(int(pixels->At(0, 0) >> 24), 64, 1);
  EXPECT_EQ(pixels->At(3, 3) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(device_->capture_screen(0, 0, 1, 1)->At(0, 0) >> 24, 255u);
}

TEST_F(Surfaces, CopyKeepsPixelsAndAlphaAndIsCutToBothSurfaces) {
  const int a = surfaces_->surface_create(8, 8);
  const int b = surfaces_->surface_create(6, 6);
  ASSERT_TRUE(surfaces_->surface_set_target(a));
  device_->clear_alpha(0x0000FF, 0.5);  // red at half alpha
  ASSERT_TRUE(surfaces_->surface_set_target(b));
  device_->clear_alpha(0xFF0000, 1);  // blue
  surfaces_->surface_reset_target();

  // The 8×8 surface lands at (4, −2) of the 6×6 one: only its part (0, 2)..(1, 7) fits.
  ASSERT_TRUE(surfaces_->surface_copy(b, 4, -2, a));
  auto pixels = surfaces_->surface_read(b, 0, 0, 6, 6);
  ASSERT_TRUE(pixels.has_value());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint32_t p = pixels->At(x, y);
      if (x >= 4) {
        EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u) << x << "," << y;
        EXPECT_NEAR(int(p >> 24), 128, 1);
      } else {
        EXPECT_EQ(p, 0xFF0000FFu) << x << "," << y;
      }
    }
  // A part of a surface onto itself; nothing to copy is refused.
  ASSERT_TRUE(surfaces_->surface_copy_part(b, 0, 0, b, 4, 0, 2, 2));
  EXPECT_EQ(surfaces_->surface_getpixel(b, 1, 1), 0x0000FF);
  EXPECT_FALSE(surfaces_->surface_copy_part(b, 6, 0, a, 0, 0, 2, 2));
  EXPECT_FALSE(surfaces_->surface_copy(b, 0, 0, 42));
}

}  // namespace
}  // namespace bk
