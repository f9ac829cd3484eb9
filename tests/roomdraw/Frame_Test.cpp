// Whole frames of a room: the order of tiles, instances and particle systems, views that
// follow an instance, the drawing region, tiled background layers, and reading the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "graphics/Graphics_Bitmap_Ops.h"
#include "roomdraw/RoomDraw_Fixture.h"
#include "runtime/Room_Draw.h"

namespace bk {
namespace {

// Particle systems at fixed depths that note when they are drawn.
class NotedParticles : public IAutomaticParticles {
 public:
  // Keeps a reference to the log, so the log must outlive this object; the tests pass the
  // fixture's own output list.
  NotedParticles(std::vector<double> depths, std::vector<std::string>& log)
      : depths_(std::move(depths)), log_(log) {}
  void Depths(std::vector<double>& out) override { out = depths_; }
  // %g gives the shortest form of the depth: 10 is logged as "P10" and 0.005 as "P0.005".
  void DrawAt(double depth) override {
    char text[32];
    std::snprintf(text, sizeof text, "P%g", depth);
    log_.push_back(text);
  }

 private:
  std::vector<double> depths_;
  std::vector<std::string>& log_;
};

// Three instances at depths -5, 5 and 0 each print "I" and their depth when drawn. Deeper items
// come first, and a particle system is drawn before the instances at its own depth.
TEST_F(RoomDrawTest, ParticleSystemsComeBeforeInstancesOfTheirDepth) {
  const int32_t room = AddPlainRoom(32, 32);
  int32_t id = 100001;
  for (double depth : {-5.0, 5.0, 0.0}) {
    const int32_t o = AddDrawnObject(-1, depth);
    AddCode(o, kEvDraw, 0, "show_debug_message('I' + string(depth))");
    Place(room, o, 0, 0, id++);
  }
  Start();
  NotedParticles particles({0.0, 10.0, -100.0, 0.005}, out);
  // The previous pointer is saved and put back after the frame, so the runtime does not keep
  // pointing at the local system once it goes out of scope.
  IAutomaticParticles* none = rt->RoomDrawing().particles;
  rt->RoomDrawing().particles = &particles;
  // Drops the output of the frame that Start already drew.
  out.clear();
  rt->DrawRoom();
  rt->RoomDrawing().particles = none;
  // 0.005 and 0 lie within 0.01 of each other: they are drawn once, together.
  EXPECT_EQ(Output(), "P10 I5 P0.005 I0 I-5 P-100");
}

// A system that notes the device's drawing depth (the z of its primitives) when drawn.
class DepthProbe : public IAutomaticParticles {
 public:
  DepthProbe(CGraphics& g, double depth) : g_(g), depth_(depth) {}
  void Depths(std::vector<double>& out) override { out = {depth_}; }
  // Records the device depth that is in force at the moment the system is drawn.
  void DrawAt(double) override { z = g_.device.depth(); }
  double z = -1;

 private:
  CGraphics& g_;
  double depth_;
};

// In 2D the z stays 0 whatever the depth. In 3D a depth of 20000 is held at 11000, while -500
// passes through unchanged.
TEST_F(RoomDrawTest, DrawingDepthIsZOnlyIn3DAndNeverAboveTheLimit) {
  AddPlainRoom(16, 16);
  Start();
  struct Case {
    bool mode_3d;
    double depth, z;
  };
  for (const Case& c :
       std::vector<Case>{{false, 20000, 0}, {true, 20000, 11000}, {true, -500, -500}}) {
    SCOPED_TRACE(std::to_string(c.mode_3d) + " " + std::to_string(c.depth));
    G().device.set_mode_3d(c.mode_3d);
    DepthProbe probe(G(), c.depth);
    IAutomaticParticles* none = rt->RoomDrawing().particles;
    rt->RoomDrawing().particles = &probe;
    rt->DrawRoom();
    rt->RoomDrawing().particles = none;
    EXPECT_EQ(probe.z, c.z);
  }
  // Puts the device back into 2D so frames drawn later are not in 3D.
  G().device.set_mode_3d(false);
}

// A red tile and a blue instance both cover (8, 8). At equal depth (0) the instance is drawn first
// and the tile covers it, so red is seen. A deeper tile (1) is drawn under the instance, so blue
// is seen. A nearer tile (-1) is on top, so red is seen.
TEST_F(RoomDrawTest, TilesAndInstancesByDepthWithTheInstanceFirstAtEqualDepth) {
  struct Case {
    double tile_depth;
    int seen;
  };
  for (const Case& c : std::vector<Case>{{0, kRed}, {1, kBlue}, {-1, kRed}}) {
    SCOPED_TRACE(c.tile_depth);
    // Each case rebuilds the game from scratch, because the cases share one fixture.
    game = MinimalGame();
    game.settings.DisplayErrors = false;
    const int32_t room = AddPlainRoom(32, 32);
    const int32_t tiles = AddBackground(Solid(16, 16, kRed));
    Room(room).tiles.push_back(RTile{0, 0, tiles, 0, 0, 16, 16, c.tile_depth, 10000001});
    Place(room, AddDrawnObject(AddSolidSprite(16, 16, kBlue), 0), 0, 0, 100001);
    Start();
    EXPECT_EQ(Pixel(8, 8), c.seen);
    // (20, 20) lies outside both 16 × 16 items, so it keeps the black room colour.
    EXPECT_EQ(Pixel(20, 20), kBlack);
  }
}

TEST_F(RoomDrawTest, DrawEventReplacesTheSpriteAndDepthAboveTheLimitKeepsItsPlace) {
  const int32_t room = AddPlainRoom(32, 32);
  const int32_t back = AddBackground(Solid(32, 32, kGreen));
  Room(room).backgrounds[0].visible = true;
  Room(room).backgrounds[0].background = back;
  // Depth 20000 is deeper than the background layer, yet the instance is still drawn in front of
  // it.
  const int32_t deep = AddDrawnObject(AddSolidSprite(8, 8, kBlue), 20000);
  const int32_t own = AddDrawnObject(AddSolidSprite(8, 8, kBlue), 0);
  AddCode(own, kEvDraw, 0, "draw_set_color(c_red); draw_rectangle(x, y, x + 7, y + 7, false)");
  Place(room, deep, 0, 0, 100001);
  Place(room, own, 16, 16, 100002);
  Start();
  EXPECT_EQ(Pixel(4, 4), kBlue);   // in front of the background although deeper
  EXPECT_EQ(Pixel(20, 20), kRed);  // the Draw event, not the sprite
  EXPECT_EQ(Pixel(28, 4), kGreen);
}

// Each case gives the view x expected after each frame. Example, "right border, limited": the
// instance at 150 with a border of 20 needs x = 150 + 20 - 100 = 70, but a speed of 5 moves the
// view only 5 per frame. With the right edge clamped, 395 + 20 - 100 = 315 is held to 400 - 100 =
// 300. In the narrow room the view sits at 80 - 100 = -20.
TEST_F(RoomDrawTest, ViewFollowsWithBordersClampAndSpeedLimit) {
  struct Case {
    const char* name;
    int room_w, view_w, border, speed, old_x;
    double inst_x;
    std::vector<int> xs;  // view x after each frame
  };
  for (const Case& c :
       std::vector<Case>{{"right border, limited", 400, 100, 20, 5, 0, 150, {5, 10, 15}},
                         {"right border, unlimited", 400, 100, 20, -1, 0, 150, {70, 70}},
                         {"left border", 400, 100, 20, -1, 200, 150, {130}},
                         {"inside the borders", 400, 100, 20, -1, 100, 150, {100}},
                         {"border of half the view centres", 400, 100, 50, -1, 0, 151, {101}},
                         {"clamped at the right edge", 400, 100, 20, -1, 0, 395, {300}},
                         {"clamped at the left edge", 400, 100, 20, -1, 50, 10, {0}},
                         {"room narrower than the view", 80, 100, 32, -1, 0, 40, {-20}}}) {
    SCOPED_TRACE(c.name);
    game = MinimalGame();
    game.settings.DisplayErrors = false;
    const int32_t room = AddPlainRoom(c.room_w, 100);
    const int32_t o = AddDrawnObject(-1, 0);
    Place(room, o, c.inst_x, 50, 100001);
    CRoom& r = Room(room);
    r.views_enabled = true;
    CView& v = r.views[0];
    v = CView{};
    v.visible = true;
    v.view_x = c.old_x;
    v.view_y = 0;
    v.view_width = c.view_w;
    v.view_height = 100;
    v.port_width = 100;
    v.port_height = 100;
    v.horizontal_border = c.border;
    v.horizontal_speed = c.speed;
    v.object = o;
    Start();
    for (size_t i = 0; i < c.xs.size(); ++i) {
      // Frame 0 is the one Start drew; each later DrawRoom moves the view one more step.
      if (i > 0) rt->DrawRoom();
      EXPECT_EQ(rt->Room()->settings.views[0].view_x, c.xs[i]) << "frame " << i;
    }
    // The mouse region of view 0 takes the view x of the last frame drawn.
    const RMouseRegion& entry = G().window.mouse_regions()[0];
    EXPECT_TRUE(entry.visible);
    EXPECT_EQ(entry.view_x, c.xs.back());
  }
}

TEST_F(RoomDrawTest, RotatedViewDrawsWhatTurnsIntoItsCorners) {
  // Tiles lie just outside each side of the view's own rectangle. Turned by 45 degrees, the
  // port's corners show room points beyond those sides, so the tiles must be drawn there.
  const int32_t room = AddPlainRoom(64, 64);
  const int32_t red = AddBackground(Solid(12, 12, kRed));
  for (auto [x, y] : std::vector<std::pair<double, double>>{{26, 0}, {0, 26}, {52, 26}, {26, 52}})
    Room(room).tiles.push_back(RTile{x, y, red, 0, 0, 12, 12, 0, 10000001});
  CRoom& r = Room(room);
  r.views_enabled = true;
  CView& v = r.views[0];
  v = CView{};
  v.visible = true;
  v.view_x = 16;
  v.view_y = 16;
  v.view_width = 32;
  v.view_height = 32;
  v.port_width = 32;
  v.port_height = 32;
  v.angle = 45;
  Start();
  // Each corner of the port is red because it shows one of the rotated-in tiles. The port centre
  // shows room point (32, 32), which no tile covers.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {31, 0}, {0, 31}, {31, 31}})
    EXPECT_EQ(Pixel(x, y), kRed) << x << "," << y;
  EXPECT_EQ(Pixel(16, 16), kBlack);
}

TEST_F(RoomDrawTest, NarrowRoomIsDrawnOffsetInTheView) {
  const int32_t room = AddPlainRoom(80, 100, kGrey);
  Place(room, AddDrawnObject(AddSolidSprite(4, 4, kRed), 0), 0, 48, 100001);
  const int32_t follower = AddDrawnObject(-1, 0);
  Place(room, follower, 40, 50, 100002);
  Room(room).views_enabled = true;
  CView& v = Room(room).views[0];
  v = CView{};
  v.visible = true;
  v.view_width = v.port_width = 100;
  v.view_height = v.port_height = 100;
  v.object = follower;
  Start();
  // The pixel checks below rely on this offset of -20.
  ASSERT_EQ(rt->Room()->settings.views[0].view_x, -20);
  // Room x 0 lands at port x 20; left of it the room's colour covers the port.
  EXPECT_EQ(Pixel(21, 49), kRed);
  EXPECT_EQ(Pixel(18, 49), kGrey);
}

// With every view hidden, the drawing region falls back to 8 × 8 and only the window colour is
// shown. Once views 2 and 5 are visible, the region reaches the farthest port edges: 10 + 50 = 60
// wide and 30 + 60 = 90 high.
TEST_F(RoomDrawTest, RegionFromVisiblePortsAndEightByEightWithoutAny) {
  const int32_t room = AddPlainRoom(300, 200, kGrey);
  Room(room).views_enabled = true;
  for (CView& v : Room(room).views) v.visible = false;
  Start();
  EXPECT_EQ(G().window.region_width(), 8);
  EXPECT_EQ(G().window.region_height(), 8);
  EXPECT_EQ(G().device.backbuffer_width(), 8);
  EXPECT_EQ(Pixel(4, 4), kWindowColor);  // only the window colour: the room is not drawn

  CView& a = rt->Room()->settings.views[2];
  a.visible = true;
  a.port_x = 10, a.port_y = 5, a.port_width = 50, a.port_height = 40;
  CView& b = rt->Room()->settings.views[5];
  b.visible = true;
  b.port_x = 0, b.port_y = 30, b.port_width = 20, b.port_height = 60;
  rt->DrawRoom();
  EXPECT_EQ(G().window.region_width(), 60);
  EXPECT_EQ(G().window.region_height(), 90);
  EXPECT_EQ(Pixel(30, 20), kGrey);         // inside port 2
  EXPECT_EQ(Pixel(40, 80), kWindowColor);  // in no port
  // After drawing, view_current is back at 0.
  EXPECT_EQ(rt->g.view_current, 0);
}

// The Draw event runs once for each visible view in index order, so it prints 1 and then 4, and
// view_current returns to 0 afterwards.
TEST_F(RoomDrawTest, ViewCurrentNamesTheViewBeingDrawn) {
  const int32_t room = AddPlainRoom(100, 100);
  const int32_t o = AddDrawnObject(-1, 0);
  AddCode(o, kEvDraw, 0, "show_debug_message(view_current)");
  Place(room, o, 0, 0, 100001);
  Room(room).views_enabled = true;
  for (int i : {1, 4}) {
    Room(room).views[size_t(i)].visible = true;
    Room(room).views[size_t(i)].port_width = Room(room).views[size_t(i)].port_height = 50;
  }
  Start();
  EXPECT_EQ(Output(), "1 4");
  EXPECT_EQ(rt->g.view_current, 0);
}

TEST_F(RoomDrawTest, TiledLayerWithNegativeOffset) {
  const int32_t room = AddPlainRoom(30, 20, kGrey);
  // A 10 × 10 picture whose first column is red and the rest green.
  TBitmap32 image = Solid(10, 10, kGreen);
  // Converts kRed to the bitmap's pixel format by way of a one-pixel Solid image.
  for (int y = 0; y < 10; ++y) image.At(0, y) = Solid(1, 1, kRed).pixels[0];
  CBack& layer = Room(room).backgrounds[0];
  layer.visible = true;
  layer.background = AddBackground(image);
  layer.x = -3;
  layer.y = 5;
  layer.tile_horizontally = true;
  layer.tile_vertically = false;
  Start();
  // Columns start at -3, 7, 17 and 27; one row at y 5 only.
  for (int x : {7, 17, 27}) EXPECT_EQ(Pixel(x, 8), kRed) << x;
  for (int x : {0, 6, 8, 16, 29}) EXPECT_EQ(Pixel(x, 8), kGreen) << x;
  // Rows 2 and 16 lie outside the single row from y 5 to 14, so the room colour shows there.
  EXPECT_EQ(Pixel(10, 2), kGrey);
  EXPECT_EQ(Pixel(10, 16), kGrey);
}

// An instance at -11000 is near the front, yet the foreground layer still covers it. The cursor
// sprite, 4 × 4 at the mouse position (1, 1), covers (2, 2) above both.
TEST_F(RoomDrawTest, ForegroundAndCursorAboveEverything) {
  const int32_t room = AddPlainRoom(32, 32);
  CBack& front = Room(room).backgrounds[3];
  front.visible = true;
  front.foreground = true;
  front.background = AddBackground(Solid(8, 8, kGreen));
  front.tile_horizontally = front.tile_vertically = false;
  Place(room, AddDrawnObject(AddSolidSprite(32, 32, kBlue), -11000), 0, 0, 100001);
  const int32_t cursor = AddSolidSprite(4, 4, kRed);
  Start();
  EXPECT_EQ(Pixel(2, 2), kGreen);
  EXPECT_EQ(Pixel(20, 20), kBlue);
  rt->g.cursor_sprite = cursor;
  rt->input.state.mouse_x = 1;
  rt->input.state.mouse_y = 1;
  rt->DrawRoom();
  EXPECT_EQ(Pixel(2, 2), kRed);
}

TEST_F(RoomDrawTest, GetPixelAndScreenSave) {
  AddPlainRoom(40, 30, 0x123456);
  Start();
  EXPECT_EQ(Exec("return draw_getpixel(5, 5)").Real(), 0x123456);
  // A point outside the screen reads as 0.
  EXPECT_EQ(Exec("return draw_getpixel(500, 5)").Real(), 0);  // outside the screen

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bk_roomdraw_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  // The extension is upper case, yet the decode below checks that a PNG is written.
  const std::string png = (dir / "shot.PNG").string(), bmp = (dir / "shot.bmp").string();
  Exec("screen_save('" + png + "'); screen_save_part('" + bmp + "', 10, 10, 5, 4)");
  const std::vector<uint8_t> png_bytes = read(png);
  const std::optional<TBitmap32> image = DecodePngFile(png_bytes);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 40);
  EXPECT_EQ(image->height, 30);
  for (uint32_t p : image->pixels) ASSERT_EQ(p, 0xFF563412u);  // opaque, the room's colour
  const std::vector<uint8_t> bmp_bytes = read(bmp);
  // In a BMP file the width and height begin at offsets 18 and 22, so 26 bytes are needed to read
  // them; the values 5 and 4 fit in their low bytes.
  ASSERT_GE(bmp_bytes.size(), 26u);
  EXPECT_EQ(bmp_bytes[0], 'B');
  EXPECT_EQ(bmp_bytes[1], 'M');
  EXPECT_EQ(bmp_bytes[18], 5);  // width
  EXPECT_EQ(bmp_bytes[22], 4);  // height
  std::filesystem::remove_all(dir);

  // An empty file name is refused with an error message rather than written.
  Exec("screen_save('')");
  EXPECT_NE(state->error.last.find("Trying to save screen to empty image file name."),
            std::string::npos);
}

}  // namespace
}  // namespace bk
