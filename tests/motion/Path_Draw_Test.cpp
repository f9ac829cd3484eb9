// draw_path and mp_grid_draw in a real offscreen frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "motion/Motion_Family.h"
#include "roomdraw/RoomDraw_Fixture.h"

namespace bk {
namespace {

class MotionDraw : public RoomDrawTest {
 protected:
  void TearDown() override {
    rt.reset();
    family.reset();
    display.reset();
  }
  // The game started with the display and the family, the frame cleared to black.
  void StartGame() {
    MakeWithFamily(family, Options());
    rt->SetFrontEnd(display.get());
    rt->StartGame();
    rt->DrawRoom();
  }
  // Whether any pixel within one of (x, y) has the colour.
  bool Near(int x, int y, int color) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (Pixel(x + dx, y + dy) == color) return true;
    return false;
  }
  std::unique_ptr<CMotionFamily> family;
};

TEST_F(MotionDraw, DrawPathFollowsTheSmoothedPolyline) {
  AddPlainRoom(128, 128);
  CPath p;
  p.kind = 1;
  p.closed = false;
  p.precision = 8;
  p.points = {{20, 20, 100}, {100, 20, 100}, {100, 100, 100}};
  Res().paths.Add("curve", p);
  StartGame();
  Exec("draw_set_color(c_red); draw_path(curve, 0, 0, 1)");
  EXPECT_TRUE(Near(40, 20, kRed));   // the straight start
  EXPECT_TRUE(Near(100, 90, kRed));  // the straight end
  // The curve cuts the corner: its middle, not the control point, is drawn.
  EXPECT_TRUE(Near(90, 30, kRed));
  EXPECT_FALSE(Near(99, 21, kRed));

  // Relative: moved so that the path starts at (x, y).
  rt->DrawRoom();
  Exec("draw_set_color(c_lime); draw_path(curve, 10, 40, 0)");
  EXPECT_TRUE(Near(30, 40, kGreen));
  EXPECT_FALSE(Near(40, 20, kGreen));
}

TEST_F(MotionDraw, GridDrawShowsFreeAndForbiddenCells) {
  AddPlainRoom(64, 64);
  StartGame();
  Exec("g = mp_grid_create(0, 0, 2, 1, 16, 16); mp_grid_add_cell(g, 1, 0); mp_grid_draw(g)");
  EXPECT_EQ(Pixel(8, 8), 0x008000);
  EXPECT_EQ(Pixel(24, 8), 0x0000FF);
  EXPECT_EQ(Pixel(40, 40), kBlack);
}

}  // namespace
}  // namespace bk
