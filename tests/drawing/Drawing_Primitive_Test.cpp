// Health bars, blend modes, the shape functions with colours of their own, and primitives
// built vertex by vertex, called as script functions and checked on the frame's pixels.
#include <vector>

#include "drawing/Drawing_Script_Fixture.h"
#include "graphics/Function_Graphics.h"

namespace bk {
namespace {

constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kGrey = 0x808080;

TEST(DrawingHealthbar, ColourRunsFromMinThroughTheEvenMixToMax) {
  struct Case {
    double amount;
    int color;
  };
  for (const Case& c : std::vector<Case>{{0, kRed},
                                         {50, 0x800080},  // merge_color(red, blue, 0.5)
                                         {100, kBlue},
                                         {25, 0x4000C0},  // halfway from red to the mix
                                         {-10, kRed},
                                         {250, kBlue}}) {
    EXPECT_EQ(healthbar_color(c.amount, kRed, kBlue), c.color) << c.amount;
  }
}

TEST_F(DrawingScriptTest, HealthbarFillsItsShareInTheRuleColourOverTheBackground) {
  MakeDrawing();
  struct Case {
    double amount;
    int left, right;  // pixels at x 12 and x 45 of the bar from 10 to 50
  };
  for (const Case& c :
       std::vector<Case>{{0, kGrey, kGrey}, {50, 0x800080, kGrey}, {100, kBlue, kBlue}}) {
    SCOPED_TRACE(c.amount);
    Run("draw_clear(0); draw_healthbar(10, 10, 50, 20, " + std::to_string(c.amount) +
        ", $808080, c_red, c_blue, 0, true, false)");
    EXPECT_EQ(Pixel(12, 15), c.left);
    EXPECT_EQ(Pixel(45, 15), c.right);
    EXPECT_EQ(Pixel(55, 15), 0);
  }
  // Growing from the bottom: the lower half is the bar, the upper half the background.
  Run("draw_clear(0); draw_healthbar(10, 10, 20, 40, 50, $808080, c_red, c_red, 3, true, true)");
  EXPECT_EQ(Pixel(15, 35), kRed);
  EXPECT_EQ(Pixel(15, 15), kGrey);
  EXPECT_EQ(Pixel(10, 25), 0);  // the black border
}

TEST_F(DrawingScriptTest, BlendModesChangeHowColoursCombine) {
  MakeDrawing();
  Run("draw_set_color(c_red); draw_rectangle(0, 0, 20, 20, false);"
      "draw_set_blend_mode(bm_add); draw_set_color(c_blue); draw_rectangle(10, 10, 30, 30, false);"
      "draw_set_blend_mode(bm_normal); draw_set_color(c_lime); draw_rectangle(40, 0, 50, 10, "
      "false);"
      "draw_set_blend_mode_ext(bm_zero, bm_src_color); draw_set_color($00FFFF); draw_rectangle(40, "
      "0, 50, 10, false);"
      "draw_set_blend_mode(bm_normal)");
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(15, 15), kRed | kBlue);  // added
  EXPECT_EQ(Pixel(25, 25), kBlue);
  EXPECT_EQ(Pixel(45, 5), kGreen);  // lime times yellow stays lime
}

TEST_F(DrawingScriptTest, ColourVariantsBlendTheirColoursAcrossTheShape) {
  MakeDrawing();
  Run("draw_rectangle_color(0, 0, 40, 10, c_red, c_blue, c_blue, c_red, false);"
      "draw_circle_color(50, 30, 10, c_lime, c_red, false);"
      "draw_line_width_color(0, 30, 30, 30, 6, c_blue, c_blue)");
  EXPECT_TRUE(NearColor(Pixel(1, 5), kRed, 16));
  EXPECT_TRUE(NearColor(Pixel(39, 5), kBlue, 16));
  EXPECT_TRUE(NearColor(Pixel(20, 5), 0x800080, 16));
  EXPECT_TRUE(NearColor(Pixel(50, 30), kGreen, 16));  // the centre colour
  EXPECT_TRUE(NearColor(Pixel(41, 30), kRed, 40));    // near the edge
  EXPECT_EQ(Pixel(15, 28), kBlue);                    // inside the 6-pixel line
  EXPECT_EQ(Pixel(15, 34), 0);
}

TEST_F(DrawingScriptTest, ButtonsArrowsAndRoundedRectanglesHaveTheirShapes) {
  MakeDrawing();
  Run("draw_set_color($808080);"
      "draw_button(2, 2, 20, 20, true); draw_button(30, 2, 48, 20, false);"
      "draw_roundrect(2, 26, 42, 46, false);"
      "draw_arrow(50, 40, 62, 40, 8)");
  struct Case {
    int x, y, color;
  };
  for (const Case& c : std::vector<Case>{{4, 10, 0xC0C0C0},   // up: light left edge
                                         {19, 10, 0x404040},  // dark right edge
                                         {10, 10, 0x808080},  // face
                                         {31, 10, 0x404040},  // down: dark left edge
                                         {47, 10, 0xC0C0C0},  // light right edge
                                         {3, 27, 0},          // the rounded corner stays empty
                                         {22, 36, 0x808080},  // the middle is filled
                                         {3, 36, 0x808080},   // as is the straight edge
                                         {60, 40, 0x808080},  // near the tip of the head
                                         {55, 38, 0x808080},  // the head is wider than the line
                                         {52, 38, 0}}) {      // the shaft is not
    EXPECT_TRUE(NearColor(Pixel(c.x, c.y), c.color, 1)) << c.x << "," << c.y;
  }
}

TEST_F(DrawingScriptTest, PrimitiveBuilderDrawsATriangleListWithVertexColours) {
  MakeDrawing();
  Run("draw_primitive_begin(pr_trianglelist);"
      "draw_vertex_color(2, 2, c_red, 1); draw_vertex_color(30, 2, c_red, 1); draw_vertex_color(2, "
      "30, c_red, 1);"
      "draw_vertex_color(40, 10, c_blue, 1); draw_vertex_color(62, 10, c_lime, 1); "
      "draw_vertex_color(40, 46, c_blue, 1);");
  EXPECT_EQ(Pixel(5, 5), 0) << "nothing is drawn before the end";
  Run("draw_primitive_end()");
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(29, 29), 0);  // beyond the diagonal
  EXPECT_TRUE(NearColor(Pixel(41, 12), kBlue, 24));
  EXPECT_TRUE(NearColor(Pixel(59, 11), kGreen, 40));
  // A vertex outside begin ... end is dropped, and an unknown kind draws nothing.
  Run("draw_clear(0); draw_vertex(0, 0); draw_primitive_end();"
      "draw_primitive_begin(9); draw_vertex(0, 0); draw_vertex(40, 0); draw_vertex(0, 40); "
      "draw_primitive_end()");
  EXPECT_EQ(Pixel(5, 5), 0);
  // The plain vertices take the drawing colour and alpha.
  Run("draw_set_color(c_lime); draw_primitive_begin(pr_trianglefan);"
      "draw_vertex(0, 0); draw_vertex(20, 0); draw_vertex(20, 20); draw_vertex(0, 20); "
      "draw_primitive_end()");
  EXPECT_EQ(Pixel(10, 10), kGreen);
}

TEST_F(DrawingScriptTest, TexturedPrimitiveSamplesItsTexture) {
  MakeDrawing();
  Run("s = surface_create(8, 8); surface_set_target(s); draw_clear(c_blue); surface_reset_target();"
      "t = surface_get_texture(s); draw_set_color(c_white);"
      "draw_primitive_begin_texture(pr_trianglestrip, t);"
      "draw_vertex_texture(10, 10, 0, 0); draw_vertex_texture(30, 10, texture_get_width(t), 0);"
      "draw_vertex_texture(10, 30, 0, texture_get_height(t)); draw_vertex_texture(30, 30, 1, 1);"
      "draw_primitive_end();"
      "draw_primitive_begin_texture(pr_trianglestrip, 999);"
      "draw_vertex(40, 10); draw_vertex(60, 10); draw_vertex(40, 30); draw_primitive_end()");
  EXPECT_EQ(Pixel(15, 15), kBlue);
  EXPECT_EQ(Pixel(45, 12), 0) << "a texture that does not exist draws nothing";
}

}  // namespace
}  // namespace bk
