// A game run by the runtime whose drawing functions draw into an offscreen 64 × 48 frame,
// so tests call the script functions and look at the pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/Graphics_Main.h"
#include "runtime/Runtime_Fixture.h"
#include "support/Offscreen_Frame.h"

namespace bk {

class DrawingScriptTest : public RuntimeTest {
 protected:
  class Front final : public IGameFrontEnd {
   public:
    CGraphics* graphics = nullptr;
    CGraphics* Graphics() override { return graphics; }
  };

  void SetUp() override {
    if (const std::string why = test::OpenOffscreenFrame(graphics_, 64, 48); !why.empty())
      GTEST_SKIP() << why;
    front_.graphics = &graphics_;
  }
  void TearDown() override {
    rt.reset();
    graphics_.close();
  }

  // The runtime with its drawing on the offscreen frame; the game does not start.
  CRuntime& MakeDrawing() {
    CRuntime& r = Make();
    r.SetFrontEnd(&front_);
    return r;
  }
  // Runs a program; fails the test on a compile or run error.
  RValue Run(const std::string& code, CInstance* self = nullptr) {
    RValue v = Exec(code, self);
    if (v.IsString() && v.ToStdString().rfind("ERROR: ", 0) == 0)
      ADD_FAILURE() << code << "\n" << v.ToStdString();
    return v;
  }
  double Real(const std::string& code) { return Run(code).Real(); }
  // The game colour (0xBBGGRR) of a frame pixel.
  int Pixel(int x, int y) { return graphics_.device.get_pixel(x, y); }

  CGraphics graphics_;
  Front front_;
};

// Each byte of two colours within `tolerance` of the other.
inline ::testing::AssertionResult NearColor(int actual, int expected, int tolerance = 2) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (a - e > tolerance || e - a > tolerance)
      return ::testing::AssertionFailure()
             << std::hex << "colour 0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace bk
