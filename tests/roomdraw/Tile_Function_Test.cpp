// The tile functions on the current room: finding by point in the foreground or the
// background, adding, changing and deleting by id and by layer.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class TileFunctions : public RuntimeTest {
 protected:
  void SetUp() override {
    CBackground b;
    b.image = TBitmap32(32, 32, 0xFFFFFFFFu);
    Res().backgrounds.Add("tiles", b);
    const int32_t r = AddRoom("room");
    Res().room_order = {r};
    // Two 10 × 10 tiles at (10, 10), one in the background and one in the foreground; a
    // deeper background tile beneath them and a tile drawn at three times its size.
    Room(r).tiles = {RTile{10, 10, 0, 0, 0, 10, 10, 5, 10000001},
                     RTile{10, 10, 0, 0, 0, 10, 10, -5, 10000002},
                     RTile{0, 0, 0, 0, 0, 30, 30, 100, 10000003},
                     RTile{40, 40, 0, 0, 0, 4, 4, 0, 10000004, 3, 3}};
    Make();
    rt->StartGame();
  }
  double Num(const std::string& code) { return Exec(code).Real(); }
};

TEST_F(TileFunctions, FindTakesTheDeepestTileOfTheRightSideAtAPoint) {
  struct Case {
    int x, y;
    bool foreground;
    double id;
  };
  for (const Case& c : std::vector<Case>{{15, 15, false, 10000003},  // deepest first
                                         {15, 15, true, 10000002},
                                         {29, 29, false, 10000003},
                                         {30, 15, false, -1},  // right edge is outside
                                         {19, 19, true, 10000002},
                                         {20, 15, true, -1},
                                         {9, 15, true, -1},
                                         {42, 42, false, 10000004},
                                         {45, 41, false, -1},  // the scale does not count
                                         {-1, -1, false, -1}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.foreground ? " fg" : " bg"));
    EXPECT_EQ(Num("return tile_find(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                  (c.foreground ? "true" : "false") + ")"),
              c.id);
  }
  EXPECT_EQ(Num("return tile_find(14.6, 9.4, true)"), -1);  // rounded to (15, 9)
  EXPECT_EQ(Num("tile_delete_at(15, 15, false); return tile_find(15, 15, false)"), 10000001);
  EXPECT_EQ(Num("return tile_exists(10000003)"), 0);
}

TEST_F(TileFunctions, AddChangeAndReadBack) {
  const double id = Num("return tile_add(0, 1, 2, 3, 4, 50.5, 60, -7)");
  EXPECT_EQ(id, 10000005);  // after the highest id placed in a room
  EXPECT_EQ(Num("return tile_add(0, 0, 0, 1, 1, 0, 0, 0)"), 10000006);
  EXPECT_EQ(Num("return tile_add(9, 0, 0, 1, 1, 0, 0, 0)"), -1);  // no such background
  EXPECT_EQ(Exec("t = 10000005; return string(tile_get_left(t)) + string(tile_get_top(t)) + "
                 "string(tile_get_width(t)) + string(tile_get_height(t)) + ' ' + "
                 "string(tile_get_x(t)) + ' ' + "
                 "string(tile_get_y(t)) + ' ' + string(tile_get_depth(t))")
                .String(),
            "1234 50.50 60 -7");
  Exec(
      "t = 10000005; tile_set_region(t, 5, 6, 7, 8); tile_set_position(t, 1, 2); tile_set_depth(t, "
      "3);"
      "tile_set_scale(t, 2, 0.5); tile_set_blend(t, c_red); tile_set_alpha(t, 0.25); "
      "tile_set_visible(t, false);"
      "tile_set_background(t, 7)");
  const RTile* t = nullptr;
  for (const RTile& tile : rt->Room()->settings.tiles)
    if (tile.id == 10000005) t = &tile;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->left + t->top + t->width + t->height, 26);
  EXPECT_EQ(t->x, 1);
  EXPECT_EQ(t->y, 2);
  EXPECT_EQ(t->depth, 3);
  EXPECT_EQ(t->x_scale, 2);
  EXPECT_EQ(t->y_scale, 0.5);
  EXPECT_EQ(t->blend, 0x0000FF);
  EXPECT_EQ(t->alpha, 0.25);
  EXPECT_FALSE(t->visible);
  EXPECT_EQ(t->background, 0);  // background 7 does not exist
  // A tile that does not exist reads 0 and ignores changes.
  EXPECT_EQ(Num("tile_set_depth(5, 9); tile_delete(5); return tile_get_depth(5) + tile_exists(5)"),
            0);
  EXPECT_EQ(Num("tile_delete(10000005); return tile_exists(10000005)"), 0);
}

TEST_F(TileFunctions, LayersActOnEveryTileOfOneDepth) {
  Exec("tile_add(0, 0, 0, 10, 10, 100, 100, 5)");
  Exec("tile_layer_shift(5, 3, -2); tile_layer_hide(5)");
  EXPECT_EQ(Exec("return string(tile_get_x(10000001)) + ',' + string(tile_get_y(10000005)) + ',' + "
                 "string(tile_get_visible(10000005)) + string(tile_get_visible(10000002))")
                .String(),
            "13,98,01");
  EXPECT_EQ(Num("return tile_layer_find(5, 104, 99)"), 10000005);
  EXPECT_EQ(Num("return tile_layer_find(5, 100, 99)"), -1);
  EXPECT_EQ(Num("return tile_layer_find(-5, 12, 12)"), 10000002);
  Exec("tile_layer_show(5); tile_layer_depth(5, 8)");
  EXPECT_EQ(Num("return tile_get_depth(10000001) + tile_get_visible(10000005)"), 9);
  Exec("tile_layer_delete_at(8, 104, 99)");
  EXPECT_EQ(Num("return tile_exists(10000005) + 10 * tile_exists(10000001)"), 10);
  Exec("tile_layer_delete(8)");
  EXPECT_EQ(Num("return tile_exists(10000001)"), 0);
  EXPECT_EQ(rt->Room()->settings.tiles.size(), 3u);
}

}  // namespace
}  // namespace bk
