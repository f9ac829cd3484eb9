// The window arithmetic without a window: image rectangle, client-to-region scaling and the
// mapping through the mouse-region table.
#include <gtest/gtest.h>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"

namespace bk {
namespace {

TEST(ImageRect, ScaleModes) {
  struct Case {
    int cw, ch, rw, rh;
    double scale;
    RScreenRect expected;
  };
  const Case cases[] = {
      {640, 480, 320, 240, 1, {160, 120, 320, 240}},  // fixed scale, centred
      {640, 480, 320, 240, 2, {0, 0, 640, 480}},      // exactly filling
      {640, 480, 320, 240, 0, {0, 0, 640, 480}},      // stretched
      {800, 400, 100, 100, -1, {200, 0, 400, 400}},   // 2:1 client, 1:1 region: client height
                                                      // squared
      {101, 100, 100, 100, 1, {0, 0, 100, 100}},      // (101 − 100) div 2 = 0
      {99, 99, 100, 100, 1, {0, 0, 100, 100}},       // (99 − 100) div 2 = 0, halving towards zero
      {90, 90, 100, 100, 1, {-5, -5, 100, 100}},     // image larger than the client
      {300, 300, 100, 50, 1.5, {75, 112, 150, 75}},  // round(1.5 × 50) = 75
      {300, 300, 5, 5, 2.5, {144, 144, 12, 12}},     // round(12.5) = 12, halves to even
  };
  for (const Case& k : cases) {
    EXPECT_EQ(image_rect(k.cw, k.ch, k.rw, k.rh, k.scale), k.expected)
        << k.cw << "x" << k.ch << " region " << k.rw << "x" << k.rh << " scale " << k.scale;
  }
}

TEST(ClientToRegion, ScaleModes) {
  struct Case {
    double x, y;
    int cw, ch, rw, rh;
    double scale;
    int ex, ey;
  };
  const Case cases[] = {
      {100, 50, 640, 480, 320, 240, 0, 50, 25},     // stretched: x × region / client
      {5, 5, 0, 0, 320, 240, 0, 1600, 1200},        // empty client counts as 1 pixel
      {260, 220, 640, 480, 320, 240, 1, 100, 100},  // fixed scale: minus the centring offset
      {200, 0, 800, 400, 100, 100, -1, 0, 0},       // negative: largest fitting scale (4)
      {600, 400, 800, 400, 100, 100, -1, 100, 100},
      {50, 50, 0, 400, 100, 100, -1, 0, 0},  // effective scale 0 gives (0, 0)
      {3, 3, 640, 480, 320, 240, 2, 2, 2},   // 1.5 rounds to even 2
      {5, 5, 640, 480, 320, 240, 2, 2, 2},   // 2.5 rounds to even 2
  };
  for (const Case& k : cases) {
    int x = -99, y = -99;
    client_to_region(k.x, k.y, k.cw, k.ch, k.rw, k.rh, k.scale, x, y);
    EXPECT_EQ(x, k.ex) << "at " << k.x << " scale " << k.scale;
    EXPECT_EQ(y, k.ey) << "at " << k.y << " scale " << k.scale;
  }
}

TEST(ClientToRegion, RegionToClientGoesBack) {
  for (double scale : {1.0, 2.0, 0.0, -1.0}) {
    int cx, cy, rx, ry;
    region_to_client(37, 21, 800, 400, 100, 100, scale, cx, cy);
    client_to_region(cx, cy, 800, 400, 100, 100, scale, rx, ry);
    EXPECT_EQ(rx, 37) << scale;
    EXPECT_EQ(ry, 21) << scale;
  }
}

RMouseRegion view(double vx, double vy, double vw, double vh, double px, double py, double pw,
                  double ph, double angle = 0) {
  return {true, vx, vy, vw, vh, px, py, pw, ph, angle};
}

TEST(RegionToRoom, ThroughOneEntry) {
  struct Case {
    RMouseRegion entry;
    double x, y;
    int ex, ey;
  };
  const Case cases[] = {
      {view(100, 200, 320, 240, 0, 0, 320, 240), 10, 20, 110, 220},   // port = view size
      {view(100, 200, 320, 240, 0, 0, 640, 480), 10, 20, 105, 210},   // port twice the view
      {view(0, 0, 100, 100, 50, 50, 100, 100), 60, 70, 10, 20},       // port moved
      {view(0, 0, 100, 100, 0, 0, 100, 100, 0.005), 10, 20, 10, 20},  // 0.005 degrees: no turn
      {view(0, 0, 100, 100, 0, 0, 100, 100, 180), 10, 20, 90, 80},    // half turn about the centre
      {view(0, 0, 100, 100, 0, 0, 100, 100, 90), 10, 20, 80, 10},     // quarter turn
      {RMouseRegion{false, 0, 0, 100, 100, 0, 0, 200, 200, 0}, 7, 9, 7, 9},  // invisible: unchanged
      {view(0, 0, 100, 100, 0, 0, 0, 100), 7, 9, 7, 9},  // empty port: unchanged
  };
  for (const Case& k : cases) {
    int x, y;
    region_to_room(k.entry, k.x, k.y, x, y);
    EXPECT_EQ(x, k.ex) << "angle " << k.entry.angle << " at " << k.x << "," << k.y;
    EXPECT_EQ(y, k.ey) << "angle " << k.entry.angle << " at " << k.x << "," << k.y;
  }
}

TEST(RegionToRoom, RoomToRegionIsTheInverse) {
  for (double angle : {0.0, 0.005, 30.0, 90.0, 180.0, -45.0}) {
    const RMouseRegion e = view(40, 60, 200, 100, 10, 20, 400, 200, angle);
    int rx, ry, x, y;
    room_to_region(e, 120, 90, rx, ry);
    region_to_room(e, rx, ry, x, y);
    EXPECT_NEAR(x, 120, 1) << angle;
    EXPECT_NEAR(y, 90, 1) << angle;
  }
}

TEST(RegionToRoom, AgreesWithTheCameraThatDrawsTheView) {
  // A room point drawn through a turned view lands on the region pixel that maps back to it.
  for (double angle : {0.0, 30.0, 90.0, 180.0, 250.0}) {
    const RMouseRegion e = view(300, 200, 160, 120, 0, 0, 320, 240, angle);
    RMatrix v, p;
    view_projection_2d(e.view_x, e.view_y, e.view_w, e.view_h, angle, v, p);
    const RMatrix vp = matrix_multiply(v, p);
    for (const auto& [rx, ry] :
         {std::pair{320.0, 230.0}, std::pair{410.0, 300.0}, std::pair{380.0, 260.0}}) {
      const RVector3 ndc = matrix_transform_point(vp, {rx, ry, 0});
      const double px = e.port_x + (ndc.x + 1) / 2 * e.port_w,
                   py = e.port_y + (1 - ndc.y) / 2 * e.port_h;
      int x, y;
      region_to_room(e, px, py, x, y);
      EXPECT_NEAR(x, rx, 1.01) << angle;
      EXPECT_NEAR(y, ry, 1.01) << angle;
    }
  }
}

TEST(RegionToRoom, TableTakesTheHighestEntryThatContainsThePoint) {
  RMouseRegionTable table{};
  int x, y;
  // No visible entries: the region position itself.
  EXPECT_EQ(region_to_room_any(table, 12, 34, x, y), -1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);

  // Two ports side by side, and a third overlapping the first one.
  table[0] = view(0, 0, 100, 100, 0, 0, 100, 100);
  table[1] = view(500, 500, 100, 100, 100, 0, 100, 100);
  table[5] = view(1000, 1000, 50, 50, 0, 0, 50, 50);
  EXPECT_EQ(region_to_room_any(table, 150, 10, x, y), 1);
  EXPECT_EQ(x, 550);
  EXPECT_EQ(y, 510);
  EXPECT_EQ(region_to_room_any(table, 10, 10, x, y), 5);  // entry 5 wins over entry 0
  EXPECT_EQ(x, 1010);
  EXPECT_EQ(region_to_room_any(table, 60, 60, x, y), 0);  // outside entry 5's view
  EXPECT_EQ(x, 60);
  // Outside every view: the region position.
  EXPECT_EQ(region_to_room_any(table, 300, 300, x, y), -1);
  EXPECT_EQ(x, 300);
}

TEST(GraphicsWindow, RegionSizeAdaptsOrOnlyEnlargesTheClient) {
  CGraphicsWindow w;
  EXPECT_EQ(w.region_width(), 8);
  EXPECT_EQ(w.region_height(), 8);
  w.set_region_size(320, 240, true);
  EXPECT_EQ(w.width(), 320);
  EXPECT_EQ(w.height(), 240);
  w.set_region_scale(2, false);  // enlarge only
  EXPECT_EQ(w.width(), 640);
  EXPECT_EQ(w.height(), 480);
  w.set_region_size(100, 500, false);  // keeps the larger width, grows the height
  EXPECT_EQ(w.width(), 640);
  EXPECT_EQ(w.height(), 1000);
  w.set_region_size(100, 50, true);
  EXPECT_EQ(w.width(), 200);
  EXPECT_EQ(w.height(), 100);
  w.set_region_size(0, -3, true);  // values below 1 keep the region
  EXPECT_EQ(w.region_width(), 100);
  EXPECT_EQ(w.region_height(), 50);
  // Stretching (scale 0) leaves the client alone.
  w.set_size(333, 222);
  w.set_region_scale(0, true);
  EXPECT_EQ(w.width(), 333);
  EXPECT_EQ(w.image_rect(), (RScreenRect{0, 0, 333, 222}));
}

TEST(GraphicsWindow, CenterAndMouseThroughTheTable) {
  CGraphicsWindow w;
  w.set_region_size(200, 100, true);
  w.set_region_scale(2, true);
  w.center();
  EXPECT_EQ(w.width(), 400);
  EXPECT_EQ(w.x(), (1024 - 400) / 2);
  EXPECT_EQ(w.y(), (768 - 200) / 2);

  w.mouse_regions()[0] = view(1000, 0, 200, 100, 0, 0, 200, 100);
  w.set_client_mouse(100, 50);  // region (50, 25)
  int x, y;
  w.region_mouse(x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 25);
  w.room_mouse(x, y);
  EXPECT_EQ(x, 1050);
  EXPECT_EQ(y, 25);
  // Placing the mouse at a room position goes back through the same entry.
  w.set_room_mouse(1100, 60);
  w.room_mouse(x, y);
  EXPECT_EQ(x, 1100);
  EXPECT_EQ(y, 60);
  int cx, cy;
  w.client_mouse(cx, cy);
  EXPECT_EQ(cx, 200);
  EXPECT_EQ(cy, 120);
}

}  // namespace
}  // namespace bk
