// The platform's window, device and clocks in headless mode.
#include "platform/Platform_Video.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Platform_Image.h"

namespace bk {
namespace {

TEST(Clock, VirtualClockMovesOnlyWhenTold) {
  CVirtualClock clock;
  EXPECT_EQ(clock.time_us(), 0);
  // Sleeping zero or a negative time leaves the virtual clock where it is.
  clock.sleep_us(0);
  clock.sleep_us(-50);
  EXPECT_EQ(clock.time_us(), 0);
  clock.sleep_us(16666);
  // Together, sleep_us(16666) and advance(1) bring the time to 16667.
  clock.advance(1);
  EXPECT_EQ(clock.time_us(), 16667);
}

TEST(Clock, RealClockSleepsAtLeastAsLongAsAskedAndPumps) {
  int pumps = 0;
  // The callback runs while the real clock sleeps, so pumps must have risen during the 3000 µs
  // sleep.
  CRealClock clock([&] { ++pumps; });
  const int64_t start = clock.time_us();
  clock.sleep_us(3000);
  const int64_t slept = clock.time_us() - start;
  EXPECT_GE(slept, 3000);
  EXPECT_LT(slept, 500000);
  EXPECT_GT(pumps, 0);
  const int64_t t = clock.time_us();
  clock.sleep_us(-1);
  EXPECT_LT(clock.time_us() - t, 100000);  // returns at once (generous for loaded machines)
}

TEST(VirtualKeys, PhysicalKeysMapToWindowsCodes) {
  struct Case {
    int scancode;
    int vk;
  };
  const Case cases[] = {
      {4, 'A'},   {29, 'Z'},  {30, '1'},   {39, '0'},   {40, 0x0D},  {41, 0x1B},
      {42, 0x08}, {44, 0x20}, {58, 0x70},  {69, 0x7B},  {79, 0x27},  {80, 0x25},
      {81, 0x28}, {82, 0x26}, {225, 0x10}, {229, 0x10}, {224, 0x11}, {226, 0x12},
      {98, 0x60}, {89, 0x61}, {51, 0xBA},  {0, 0},
  };
  // The first argument is 0 in every case. Two scancodes may share a code, as 225 and 229 both
  // give 0x10, and scancode 0 gives 0.
  for (const Case& k : cases) EXPECT_EQ(virtual_key_from_sdl(0, k.scancode), k.vk) << k.scancode;
}

class HeadlessVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    RPlatformOptions options;
    options.headless = true;
    options.caption = "test";
    std::string error;
    video_ = open_video_platform(options, error);
    // Without an OpenGL 3.3 context the tests skip instead of failing.
    if (!video_) GTEST_SKIP() << "no OpenGL 3.3 context in this environment: " << error;
  }
  std::unique_ptr<CVideoPlatform> video_;
};

TEST_F(HeadlessVideo, HeadlessRunsOnTheVirtualClockWithADesktopSizedBackBuffer) {
  EXPECT_TRUE(video_->window->headless());
  // Headless mode uses the virtual clock, so time moves only when told.
  EXPECT_NE(dynamic_cast<CVirtualClock*>(video_->clock.get()), nullptr);
  const RDisplayMode desktop = video_->window->desktop_mode();
  EXPECT_GT(desktop.width, 0);
  EXPECT_EQ(video_->device->backbuffer_width(), desktop.width);
  EXPECT_EQ(video_->device->backbuffer_height(), desktop.height);
  EXPECT_EQ(video_->window->caption(), "test");
  video_->window->set_caption("other");
  EXPECT_EQ(video_->window->caption(), "other");
  video_->window->pump_events();
}

TEST_F(HeadlessVideo, DisplayModeTheDesktopCannotTakeFails) {
  IWindow& w = *video_->window;
  EXPECT_FALSE(w.test_mode({12345, 777, 32, 0}));
  EXPECT_FALSE(w.set_mode({12345, 777, 32, 0}));
  const RDisplayMode desktop = w.desktop_mode();
  EXPECT_TRUE(w.test_mode({desktop.width, desktop.height, 0, 0}));
  EXPECT_EQ(w.desktop_mode().width, desktop.width);
}

TEST_F(HeadlessVideo, TextureRoundTripThroughARenderTarget) {
  IDevice& d = *video_->device;
  // The last argument asks for a render target; ids are above 0, and 0 means failure.
  const int target = d.create_texture(8, 4, true);
  ASSERT_GT(target, 0);
  std::vector<uint32_t> pixels(8 * 4);
  // Every pixel differs and has the top alpha bit set, so a flipped row order, a swapped channel
  // or lost alpha would show.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | uint32_t(i * 0x030507);
  // The last argument is the row stride in pixels, here the full width of 8.
  ASSERT_TRUE(d.upload_texture(target, 0, 0, 8, 4, pixels.data(), 8));
  std::vector<uint32_t> back(8 * 4);
  ASSERT_TRUE(d.read_pixels(target, {0, 0, 8, 4}, back.data()));
  EXPECT_EQ(back, pixels);  // rows from the top, alpha kept

  // A part of a block with a longer row stride lands where it is told.
  const uint32_t block[6] = {1, 2, 99, 3, 4, 99};
  // With a stride of 3, the third value of each row (99) is skipped. The 2 × 2 rectangle lands at
  // (6, 2), so its corners read 1 and 4.
  ASSERT_TRUE(d.upload_texture(target, 6, 2, 2, 2, block, 3));
  uint32_t corner[4];
  ASSERT_TRUE(d.read_pixels(target, {6, 2, 2, 2}, corner));
  EXPECT_EQ(corner[0], 1u);
  EXPECT_EQ(corner[3], 4u);

  // Rectangles outside the texture, and textures that are not targets, are refused.
  EXPECT_FALSE(d.upload_texture(target, 7, 0, 2, 1, block, 2));
  // A width of 9 passes the texture's right edge, and x = -1 passes its left.
  EXPECT_FALSE(d.read_pixels(target, {0, 0, 9, 1}, back.data()));
  EXPECT_FALSE(d.read_pixels(target, {-1, 0, 1, 1}, back.data()));
  const int plain = d.create_texture(4, 4, false);
  // A texture made without the target flag can be neither rendered to nor read back.
  EXPECT_FALSE(d.set_render_target(plain));
  EXPECT_FALSE(d.read_pixels(plain, {0, 0, 1, 1}, back.data()));
  d.destroy_texture(target);
  EXPECT_FALSE(d.read_pixels(target, {0, 0, 1, 1}, back.data()));
  EXPECT_EQ(d.create_texture(0, 4, false), 0);
}

TEST_F(HeadlessVideo, PresentationKeepsTheBackBuffer) {
  IDevice& d = *video_->device;
  IWindow& w = *video_->window;
  w.set_client_rect(0, 0, 64, 64);
  d.set_render_target(0);
  d.set_viewport({0, 0, 16, 16});
  d.clear(0xFFFF0000, true, false);
  EXPECT_TRUE(d.present({0, 0, 16, 16}, {16, 16, 32, 32}, 0x00FF00, false));
  // The back buffer keeps its content after presentation.
  uint32_t p = 0;
  // Pixel (5, 5) lies inside the 16 × 16 viewport cleared above, so its colour shows the back
  // buffer survived present.
  ASSERT_TRUE(d.read_pixels(0, {5, 5, 1, 1}, &p));
  EXPECT_EQ(p, 0xFFFF0000u);
}

TEST(PngCodec, EncodesAndDecodesPixelBlocks) {
  const uint32_t pixels[4] = {0xFF112233, 0x00445566, 0x80778899, 0xFFAABBCC};
  const std::vector<uint8_t> png = encode_png(2, 2, pixels);
  ASSERT_FALSE(png.empty());
  int w = 0, h = 0;
  std::vector<uint32_t> back;
  ASSERT_TRUE(decode_png(png, w, h, back));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  // Alpha 0 and 0x80 both survive, and the fully transparent pixel keeps its colour.
  EXPECT_EQ(back, std::vector<uint32_t>(pixels, pixels + 4));
  // A zero width gives an empty result, and empty input does not decode.
  EXPECT_TRUE(encode_png(0, 2, pixels).empty());
  EXPECT_FALSE(decode_png({}, w, h, back));
}

}  // namespace
}  // namespace bk
