// The whole graphics state of a run, headless, from start-up to a presented frame.
#include "graphics/Graphics_Main.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/Graphics_Image_Draw.h"
#include "support/Offscreen_Frame.h"

namespace bk {
namespace {

// Each test gets a fresh CGraphics opened offscreen. The test is skipped, with the reason given,
// when that opening returns a non-empty message.
class GraphicsStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test::OpenOffscreenGraphics(graphics_); !why.empty())
      GTEST_SKIP() << why;
  }
  CGraphics graphics_;
};

// desktop_mode_problem returns null for a readable mode of depth 16 or 32. Otherwise it returns
// the message the start-up stops with.
TEST(DesktopModeTest, AnUnreadableModeOrAnOddDepthStopsTheStartUpWithItsMessage) {
  const char* unreadable = "Failed to retrieve display mode.";
  const char* depth =
      "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this "
      "in your display properties and run again.";
  struct Case {
    bool known;
    int depth;
    const char* message;
  } cases[] = {
      {true, 32, nullptr}, {true, 16, nullptr},     {true, 15, depth},
      {true, 8, depth},    {false, 32, unreadable},
  };
  for (const auto& c : cases) {
    const char* got = desktop_mode_problem(c.known, c.depth);
    // Null is mapped to an empty string on both sides, so that EXPECT_STREQ can compare a missing
    // message with an expected one.
    EXPECT_STREQ(got ? got : "", c.message ? c.message : "") << c.known << " " << c.depth;
  }
}

// A scaling of 200 makes the window twice the size of its region, with a region of 8 giving a
// width of 16.
TEST_F(GraphicsStartUp, SettingsShapeTheWindowAndTheFirstFrameIsDrawn) {
  RDisplaySettings settings;
  settings.scaling = 200;
  settings.window_color = 0x00FF00;
  settings.interpolate = true;
  std::string message;
  ASSERT_TRUE(graphics_.start_display(settings, message)) << message;
  EXPECT_TRUE(graphics_.headless());
  EXPECT_EQ(graphics_.window.region_width(), 8);
  EXPECT_EQ(graphics_.window.width(), 16);  // 8 × 2
  EXPECT_TRUE(graphics_.device.states().interpolation);
  EXPECT_TRUE(graphics_.device.in_scene());
  EXPECT_EQ(graphics_.device.backbuffer_width(), 640);

  // A room of 320 × 240 as the room drawing would set it up.
  graphics_.window.set_region_size(320, 240, true);
  graphics_.window.center();
  graphics_.device.set_backbuffer_size(320, 240);
  // The region is 320 wide, so the window is 640 wide at scaling 200.
  EXPECT_EQ(graphics_.window.width(), 640);
  EXPECT_EQ(graphics_.window.image_rect(), (RScreenRect{0, 0, 640, 480}));
  // 0xFF0000 is blue as a game colour. The capture below shows it as the bitmap value 0xFF0000FF.
  graphics_.device.clear(0xFF0000);  // blue
  TBitmap32 image(2, 2, 0xFFFFFFFF);
  const std::array<int, 1> ids{graphics_.textures->texture_from_bitmap(image)};
  // A 2 × 2 white image at (318, 238) covers the bottom-right back-buffer pixel (319, 239).
  draw_image(*graphics_.textures, {ids, 2, 2, 0, 0}, 0, 318, 238);
  graphics_.device.end_scene_and_present();
  graphics_.device.begin_scene();

  // The capture asks for 1000 × 1000, but the result is cut to the 320 × 240 back buffer in use.
  auto frame = graphics_.device.capture_screen(0, 0, 1000, 1000);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 320);
  EXPECT_EQ(frame->height, 240);
  EXPECT_EQ(frame->At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(frame->At(319, 239), 0xFFFFFFFFu);
  EXPECT_EQ(graphics_.device.get_pixel(319, 239), 0xFFFFFF);
}

// set_mode fails for the unlikely 4321 × 1234 but accepts the current screen size.
TEST_F(GraphicsStartUp, DisplayModesAndTheirFailure) {
  std::string message;
  ASSERT_TRUE(graphics_.start_display(RDisplaySettings{}, message));
  CGraphicsDisplay& display = *graphics_.display;
  EXPECT_GT(display.screen_width(), 0);
  EXPECT_GT(display.screen_height(), 0);
  EXPECT_TRUE(display.color_depth() == 16 || display.color_depth() == 32);
  EXPECT_FALSE(display.set_mode(4321, 1234, -1, -1));
  EXPECT_FALSE(display.test_mode(4321, 1234, -1, -1));
  EXPECT_TRUE(display.set_mode(display.screen_width(), display.screen_height(), -1, -1));
  // A surface does not survive the device reset that follows a mode change.
  const int s = graphics_.surfaces->surface_create(8, 8);
  ASSERT_GE(s, 0);
  display.reset_mode();
  EXPECT_FALSE(graphics_.surfaces->surface_exists(s));
}

TEST_F(GraphicsStartUp, FullScreenAndBackRestoresTheWindowedGeometry) {
  std::string message;
  ASSERT_TRUE(graphics_.start_display(RDisplaySettings{}, message));
  CGraphicsWindow& w = graphics_.window;
  w.set_rectangle(100, 50, 300, 200);
  EXPECT_EQ(w.x(), 100);
  EXPECT_EQ(w.y(), 50);
  EXPECT_EQ(w.width(), 300);
  EXPECT_EQ(w.height(), 200);
  // Full screen moves the window to x 0 and gives it the desktop width. The rectangle set above
  // comes back on leaving.
  w.set_fullscreen(true);
  EXPECT_TRUE(w.fullscreen());
  EXPECT_EQ(w.width(), w.desktop_width());
  EXPECT_EQ(w.x(), 0);
  w.set_show_border(false);  // changed while full screen, applied when windowed again
  w.set_fullscreen(false);
  EXPECT_FALSE(w.show_border());
  EXPECT_EQ(w.x(), 100);
  EXPECT_EQ(w.y(), 50);
  EXPECT_EQ(w.width(), 300);
  EXPECT_EQ(w.height(), 200);
  // The caption reaches the platform window, where it is read back.
  w.set_caption("Room 1");
  EXPECT_EQ(graphics_.platform_window()->caption(), "Room 1");
}

}  // namespace
}  // namespace bk
