// The drawing actions: relative coordinates, the score and health displays, the colour and
// font actions, full screen and snapshots.
#include <filesystem>
#include <fstream>
#include <vector>

#include "drawing/Drawing_Script_Fixture.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Bitmap_Ops.h"

namespace bk {
namespace {

// Colours are in 0xBBGGRR order, the order Pixel returns, so red sits in the low byte and blue in
// the high one.
constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

TEST_F(DrawingScriptTest, RelativeShapeActionsMoveWithTheInstance) {
  CRuntime& r = MakeDrawing();
  CInstance* self = r.TemporaryRunInstance();
  self->x = 30;
  self->y = 20;
  // With argument_relative false, the rectangle is drawn at 0..5 in both directions, even though
  // the instance stands at (30, 20).
  Run("action_color(c_red); action_draw_rectangle(0, 0, 5, 5, 0)", self);
  EXPECT_EQ(Pixel(3, 3), kRed) << "not relative: at the given place";
  // With argument_relative set, each coordinate is offset by self's x and y. The rectangle moves
  // to 30..35 by 20..25, and the ellipse box -20..-10 becomes 10..20 by 0..10.
  r.event.argument_relative = true;
  Run("draw_clear(0); action_draw_rectangle(0, 0, 5, 5, 0); action_draw_ellipse(-20, -20, -10, "
      "-10, 1)",
      self);
  // The flag is cleared again so that the gradient calls below draw at absolute places.
  r.event.argument_relative = false;
  EXPECT_EQ(Pixel(3, 3), 0);
  EXPECT_EQ(Pixel(33, 23), kRed);
  // (15, 5) is the centre of the shifted ellipse box 10..20 by 0..10.
  EXPECT_EQ(Pixel(15, 5), 0) << "an outline ellipse leaves its middle empty";
  // The horizontal gradient runs from red on the left to blue on the right across 0..40. The
  // vertical one runs from lime at y 20 to blue at y 46. Pixels near the ends are only close to
  // the end colours, hence the tolerances.
  Run("draw_clear(0); action_draw_gradient_hor(0, 0, 40, 10, c_red, c_blue);"
      "action_draw_gradient_vert(0, 20, 10, 46, c_lime, c_blue)");
  EXPECT_TRUE(NearColor(Pixel(1, 5), kRed, 16));
  EXPECT_TRUE(NearColor(Pixel(39, 5), kBlue, 16));
  EXPECT_TRUE(NearColor(Pixel(5, 21), kGreen, 24));
  EXPECT_TRUE(NearColor(Pixel(5, 45), kBlue, 24));
}

TEST_F(DrawingScriptTest, HealthActionUsesTheHealthAndTheMenuColours) {
  CRuntime& r = MakeDrawing();
  struct Case {
    double health;
    int back, bar;
    int left, right;  // pixels at x 12 and x 45 of the bar from 10 to 50
  };
  // The bar spans 10..50, so x 12 lies near its start and x 45 near its end. At health 50 the
  // filled part stops short of x 45, which then shows the background.
  for (const Case& c : std::vector<Case>{{100, 0, 0, kGreen, kGreen},  // green to red, full
                                         {0, 1, 0, 0, 0},              // black background, empty
                                         {50, 2, 12, kRed, 0x808080},  // gray background, red bar
                                         {100, 0, 1, 0xFFFFFF, 0xFFFFFF}}) {  // white to black
    SCOPED_TRACE(c.health);
    // action_draw_health takes no amount argument; it reads the game's health from r.g.health.
    r.g.health = c.health;
    // The clear colour $404040 is expected in no case, so a 0 result proves the black background
    // was drawn.
    Run("draw_clear($404040); action_draw_health(10, 10, 50, 20, " + std::to_string(c.back) + ", " +
        std::to_string(c.bar) + ")");
    EXPECT_EQ(Pixel(12, 15), c.left);
    EXPECT_EQ(Pixel(45, 15), c.right);
  }
}

TEST_F(DrawingScriptTest, SnapshotSavesTheScreenAsOpaquePng) {
  MakeDrawing();
  // The process id in the directory name keeps concurrent test processes from writing the same
  // file.
  const auto dir =
      std::filesystem::temp_directory_path() / ("bk_snapshot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "snap.png").string();
  Run("draw_clear(c_blue); action_snapshot(\"" + file + "\")");
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto image = DecodePngFile(bytes);
  ASSERT_TRUE(image);
  // 64 × 48 is the frame size, so the snapshot holds the whole frame at its own size.
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 48);
  EXPECT_EQ(image->At(10, 10), 0xFF0000FFu);  // blue, alpha 255
  std::filesystem::remove_all(dir);
}

TEST_F(DrawingScriptTest, ColourFontAndFullScreenActionsChangeTheState) {
  // The font is registered before MakeDrawing and is the only one, so it is index 0 and index 5
  // names no font.
  CFont f;
  f.font_name = "Blocks";
  Res().fonts.Add("blocks", f);
  CRuntime& r = MakeDrawing();
  Run("action_color(c_lime); action_font(0, fa_right)");
  EXPECT_EQ(r.DrawState().color, kGreen);
  EXPECT_EQ(r.DrawState().font, 0);
  // fa_right is stored in the draw state as halign 2.
  EXPECT_EQ(r.DrawState().halign, 2);
  Run("action_font(5, 1)");
  EXPECT_EQ(r.DrawState().font, -1) << "a font that does not exist is the built-in one";
  // Argument 2 turns full screen on and 0 turns it off. Argument 1, given while windowed, leaves
  // the window windowed.
  Run("action_fullscreen(2)");
  EXPECT_TRUE(graphics_.window.fullscreen());
  Run("action_fullscreen(0)");
  EXPECT_FALSE(graphics_.window.fullscreen());
  Run("action_fullscreen(1)");
  EXPECT_FALSE(graphics_.window.fullscreen());
}

}  // namespace
}  // namespace bk
