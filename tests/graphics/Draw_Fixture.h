// One offscreen window with its OpenGL device for every pixel test of a program, and the
// graphics objects on top of it, fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Video.h"

namespace bk {

class DrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (video_) return;
    std::string error;
    RPlatformOptions options;
    options.headless = true;
    video_ = open_video_platform(options, error).release();
    if (!video_) skip_reason_ = "no OpenGL 3.3 context in this environment: " + error;
  }
  static void TearDownTestSuite() {
    delete video_;
    video_ = nullptr;
  }

  void SetUp() override {
    if (!video_) GTEST_SKIP() << skip_reason_;
    window_ = std::make_unique<CGraphicsWindow>(video_->window.get());
    device_ = std::make_unique<CGraphicsDevice>();
    ASSERT_TRUE(device_->init_device(video_->device.get(), window_.get(), 200, 150, false));
    textures_ = std::make_unique<CTextureTable>(*device_);
    surfaces_ = std::make_unique<CSurfaceTable>(*device_, *textures_);
    device_->clear(kBackground);
  }
  void TearDown() override {
    surfaces_.reset();
    textures_.reset();
    device_.reset();
    window_.reset();
  }

  // Colour of a back-buffer pixel as 0xRRGGBB (easier to read in failures than 0xBBGGRR).
  uint32_t rgb(int x, int y) {
    const uint32_t c = uint32_t(device_->get_pixel(x, y));
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }

  // A texture of w×h opaque pixels whose colour is pick(x, y) (0xRRGGBB).
  template <typename F>
  int make_texture(int w, int h, F pick) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.At(x, y) = 0xFF000000u | pick(x, y);
    return textures_->texture_from_bitmap(b);
  }

  static constexpr int kBackground = 0x000000;
  static inline CVideoPlatform* video_ = nullptr;
  static inline std::string skip_reason_;
  std::unique_ptr<CGraphicsWindow> window_;
  std::unique_ptr<CGraphicsDevice> device_;
  std::unique_ptr<CTextureTable> textures_;
  std::unique_ptr<CSurfaceTable> surfaces_;
};

}  // namespace bk
