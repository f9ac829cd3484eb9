// The display and window functions on the offscreen window and without any display, and
// text scaled and turned as one block.
#include <string>
#include <vector>

#include "drawing/Drawing_Script_Fixture.h"

namespace bk {
namespace {

TEST_F(DrawingScriptTest, DisplayAndWindowGettersGiveSaneValuesHeadless) {
  MakeDrawing();
  EXPECT_GT(Real("return display_get_width()"), 0);
  EXPECT_GT(Real("return display_get_height()"), 0);
  const double depth = Real("return display_get_colordepth()");
  EXPECT_TRUE(depth == 16 || depth == 24 || depth == 32) << depth;
  EXPECT_GE(Real("return display_get_frequency()"), 0);
  // The width is multiplied by 1000 and the height added, so both fit one number: 64 and 48 give
  // 64048.
  EXPECT_EQ(Real("return window_get_region_width() * 1000 + window_get_region_height()"), 64048);
  EXPECT_EQ(Real("return window_get_region_scale()"), 1);
  struct Case {
    const char* code;
    double result;
  };
  // Each case sets a property and reads it back. Sizes below 1 leave the 100 from the case before.
  // The border flag rounds, so 0.4 gives 0 and 0.5 gives 1. cr_none reads back as -1.
  for (const Case& c :
       std::vector<Case>{{"window_set_region_size(100, 80, true); return window_get_region_width() "
                          "* 1000 + window_get_region_height()",
                          100080},
                         {"window_set_region_size(0, -3, false); return window_get_region_width()",
                          100},  // below 1 is ignored
                         {"window_set_region_scale(2, false); return window_get_region_scale()", 2},
                         {"window_set_color(c_red); return window_get_color()", 0x0000FF},
                         {"window_set_cursor(cr_none); return window_get_cursor()", -1},
                         {"window_set_showborder(0.4); return window_get_showborder()", 0},
                         {"window_set_showborder(0.5); return window_get_showborder()", 1},
                         {"window_set_showicons(false); return window_get_showicons()", 0},
                         {"window_set_sizeable(true); return window_get_sizeable()", 1},
                         {"window_set_stayontop(true); return window_get_stayontop()", 1},
                         {"window_set_visible(false); return window_get_visible()", 0},
                         {"window_set_fullscreen(true); r = window_get_fullscreen(); "
                          "window_set_fullscreen(false);"
                          "return r * 10 + window_get_fullscreen()",
                          10},
                         {"return string_length(window_get_caption()) >= 0", 1}}) {
    EXPECT_EQ(Real(c.code), c.result) << c.code;
  }
  EXPECT_EQ(Run("window_set_caption(\"Hello\"); return window_get_caption()").ToStdString(),
            "Hello");
  // The setters whose effect depends on the desktop only have to leave a working window.
  Run("window_set_position(10, 20); window_set_size(200, 100); window_set_rectangle(5, 5, 120, 90);"
      "window_center(); window_default();"
      "window_mouse_set(3, 4); display_mouse_set(5, 6); window_view_mouse_set(0, 1, 1);"
      "window_views_mouse_set(2, 2); window_view_mouse_set(99, 1, 1);"
      "x = window_mouse_get_x() + window_mouse_get_y() + display_mouse_get_x() + "
      "display_mouse_get_y()"
      "  + window_view_mouse_get_x(0) + window_view_mouse_get_y(-4) + window_views_mouse_get_x()"
      "  + window_views_mouse_get_y() + window_get_x() + window_get_y();"
      "r = display_test_all(640, 480, 60, 32); display_reset()");
  EXPECT_GT(Real("return window_get_width()"), 0);
  EXPECT_GT(Real("return window_get_height()"), 0);
  // With every argument at -1, display_test_all still answers a boolean.
  const double tested = Real("return display_test_all(-1, -1, -1, -1)");
  EXPECT_TRUE(tested == 0 || tested == 1);
}

TEST_F(DrawingScriptTest, WithoutADisplayGettersGiveZeroAndNothingFails) {
  // Make, unlike MakeDrawing, attaches no front end, so the runtime has no graphics.
  Make();  // no front end: no graphics
  // surface_create and sprite_get_texture answer -1 here, so adding 1 makes each case expect 0.
  for (const char* code : {"return display_get_width()", "return window_get_width()",
                           "return window_get_region_width()", "return window_get_fullscreen()",
                           "return display_set_size(640, 480)", "return surface_create(8, 8) + 1",
                           "return sprite_get_texture(0, 0) + 1", "return texture_exists(0)",
                           "return window_mouse_get_x()"}) {
    EXPECT_EQ(Exec(code).Real(), 0) << code;
  }
  EXPECT_EQ(Exec("return window_get_caption()").ToStdString(), "");
  // Every setter and drawing call must do nothing without raising an error. The final 7 shows that
  // the script ran to its end.
  EXPECT_EQ(
      Exec("window_set_fullscreen(1); window_set_region_size(10, 10, 1); draw_set_blend_mode(1);"
           "draw_healthbar(0, 0, 9, 9, 50, 0, 0, 0, 0, 1, 1); draw_text_transformed(0, 0, \"a\", "
           "1, 1, 90);"
           "draw_primitive_begin(4); draw_vertex(0, 0); draw_primitive_end(); return 7")
          .Real(),
      7);
}

// A font whose glyphs are all 4 × 6 blocks advancing by 5.
CFont BlockFont() {
  CFont f;
  f.font_name = "Blocks";
  f.sheet_width = 4;
  f.sheet_height = 6;
  f.sheet.assign(4 * 6, 255);
  // Glyphs 33..126 are solid 4 × 6 blocks, and the space is set on its own with an advance of 5,
  // so "ab" is 10 wide and 6 high.
  for (int c = 33; c <= 126; ++c) f.glyphs[c] = {0, 0, 4, 6, 5, 0};
  f.glyphs[' '] = {0, 0, 0, 0, 5, 0};
  return f;
}

TEST_F(DrawingScriptTest, TransformedTextTurnsAndScalesAboutItsPosition) {
  Res().fonts.Add("blocks", BlockFont());
  MakeDrawing();
  struct Case {
    std::string call;
    std::vector<std::pair<int, int>> lit, dark;
  };
  // "ab" is 10 × 6 at (30, 30) unturned: x 30..39, y 30..35.
  for (const Case& c : std::vector<Case>{
           {"draw_text_transformed(30, 30, \"ab\", 1, 1, 0)",
            {{31, 31}, {38, 34}},
            {{31, 28}, {41, 31}}},
           // Turned 90 degrees counter-clockwise: the text runs upwards from (30, 30) and
           // its height lies to the right: x 30..35, y 20..29.
           {"draw_text_transformed(30, 30, \"ab\", 1, 1, 90)",
            {{31, 28}, {34, 21}},
            {{31, 31}, {28, 28}, {37, 25}}},
           // Twice as wide: x 30..49.
           {"draw_text_transformed(30, 30, \"ab\", 2, 1, 0)", {{47, 31}}, {{51, 31}}},
           // Centred, then turned half round: the block lies left of and above (30, 30).
           {"draw_set_halign(fa_center); draw_text_transformed(30, 30, \"ab\", 1, 1, 180); "
            "draw_set_halign(fa_left)",
            {{33, 28}, {26, 26}},
            {{33, 32}}},
       }) {
    SCOPED_TRACE(c.call);
    // Each case starts from a black frame with font 0 and white, so lit pixels read 0xFFFFFF and
    // others 0.
    Run("draw_clear(0); draw_set_font(0); draw_set_color(c_white); " + c.call);
    for (auto [x, y] : c.lit) EXPECT_EQ(Pixel(x, y), 0xFFFFFF) << x << "," << y;
    for (auto [x, y] : c.dark) EXPECT_EQ(Pixel(x, y), 0) << x << "," << y;
  }
}

TEST_F(DrawingScriptTest, ColouredTextBlendsTheCornerColoursAcrossTheBlock) {
  Res().fonts.Add("blocks", BlockFont());
  MakeDrawing();
  // The corner colours are given as red, blue, blue, red, so the left edge is red and the right
  // edge blue. Eight glyphs of 5 make the block 40 wide, x 10..49, with the even mix near x 28.
  Run("draw_set_font(0); draw_text_color(10, 10, \"abcdefgh\", c_red, c_blue, c_blue, c_red, 1)");
  // 40 pixels wide: red at the left end, blue at the right end.
  EXPECT_TRUE(NearColor(Pixel(10, 12), 0x0000FF, 24));
  EXPECT_TRUE(NearColor(Pixel(48, 12), 0xFF0000, 24));
  EXPECT_TRUE(NearColor(Pixel(28, 12), 0x800080, 40));
  // Lime at alpha 0.5 over black gives 0x008000. The second line, "cd", lies at y 36..41.
  Run("draw_clear(0); draw_text_ext_transformed_color(10, 30, \"ab#cd\", -1, -1, 1, 1, 0, c_lime, "
      "c_lime, c_lime, "
      "c_lime, 0.5)");
  EXPECT_TRUE(NearColor(Pixel(11, 31), 0x008000));
  EXPECT_TRUE(NearColor(Pixel(11, 37), 0x008000));  // the second line
}

}  // namespace
}  // namespace bk
