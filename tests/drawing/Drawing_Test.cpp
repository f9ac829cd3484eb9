// Colour arithmetic, text layout over glyph tables, and text drawn into an offscreen frame.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Class.h"
#include "resources/Resource_Tables.h"
#include "support/Offscreen_Frame.h"

namespace bk {
namespace {

constexpr int kRed = 0x0000FF, kBlue = 0xFF0000;

TEST(DrawingColours, MakeSplitAndMerge) {
  // make_color_rgb packs red into the low byte, so (1, 2, 3) becomes 0x030201.
  EXPECT_EQ(make_color_rgb(1, 2, 3), 0x030201);
  EXPECT_EQ(make_color_hsv(0, 0, 255), 0xFFFFFF);
  // Hue runs 0..255 over the whole circle, so 170 × 360 / 255 = 240 degrees is blue and 85 is 120
  // degrees, green.
  EXPECT_EQ(make_color_hsv(0, 255, 255), kRed);
  EXPECT_EQ(make_color_hsv(170, 255, 255), kBlue);  // 240 degrees
  EXPECT_EQ(make_color_hsv(85, 255, 128),
            0x008000);  // 120 degrees, value 128/255 truncated back to 128
  EXPECT_EQ(merge_color(kRed, kBlue, 0.5), 0x800080);  // 127.5 rounds to the even 128
  EXPECT_EQ(merge_color(kRed, kBlue, 0), kRed);
  EXPECT_EQ(merge_color(0x000001, 0x000000, 0.5), 0);  // 0.5 rounds to the even 0
  struct Case {
    int color, hue, saturation, value;
  };
  // Each case checks that color_hue, color_saturation and color_value take a colour apart again.
  // Grey and black have no hue, and both answer hue 0 and saturation 0.
  for (const Case& c : std::vector<Case>{{kRed, 0, 255, 255},
                                         {0x00FF00, 85, 255, 255},
                                         {kBlue, 170, 255, 255},
                                         {0xFF00FF, 212, 255, 255},  // magenta: 300 degrees
                                         {0x808080, 0, 0, 128},
                                         {0, 0, 0, 0}}) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(color_hue(c.color), c.hue);
    EXPECT_EQ(color_saturation(c.color), c.saturation);
    EXPECT_EQ(color_value(c.color), c.value);
  }
}

// A font whose glyphs are all 4 × 6 blocks advancing by 5, except "i" (2 wide, advance 3).
CFont BlockFont() {
  CFont f;
  f.font_name = "Blocks";
  f.sheet_width = 8;
  f.sheet_height = 6;
  // Every byte of the sheet is 255, so any glyph cut from it draws as a solid block.
  f.sheet.assign(8 * 6, 255);
  for (int c = 32; c <= 126; ++c) f.glyphs[c] = {0, 0, 4, 6, 5, 0};
  // The space has no size but keeps the advance of 5, so it still moves the pen and counts toward
  // line widths.
  f.glyphs[' '] = {0, 0, 0, 0, 5, 0};
  f.glyphs['i'] = {4, 0, 2, 6, 3, 1};
  return f;
}

TEST(DrawingText, LinesHashesAndLineEnds) {
  const CFont font = BlockFont();
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // In the C++ source "\\#" is a backslash followed by a hash, which stays as a literal "#". A
  // bare "#", "\r\n", "\n" and "\r" each end a line. A backslash before any other character is
  // kept, and an empty text is one empty line.
  for (const Case& c : std::vector<Case>{{"a\\#b#c", {"a#b", "c"}},
                                         {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                                         {"#", {"", ""}},
                                         {"a\\b", {"a\\b"}},
                                         {"", {""}}}) {
    SCOPED_TRACE(c.text);
    // A wrap width of -1 turns wrapping off.
    EXPECT_EQ(text_lines(font, c.text, -1), c.lines);
  }
  // Whole numbers print without decimals and others with two, so -0.125 gives "-0.12".
  EXPECT_EQ(text_from_real(2.5), "2.50");
  EXPECT_EQ(text_from_real(3), "3");
  EXPECT_EQ(text_from_real(-0.125), "-0.12");
}

TEST(DrawingText, WrapWidthBreaksAfterSpacesAndHyphens) {
  const CFont font = BlockFont();
  struct Case {
    std::string text;
    double wrap;
    std::vector<std::string> lines;
  };
  // A line's width includes the space after its last word. "aa bb " is 6 advances of 5, which is
  // 30: it fits a wrap of 30, but not 29, so at 29 "bb" starts the next line. "well-known " is 55
  // and too wide for 40, so the break falls after the hyphen.
  for (const Case& c : std::vector<Case>{
           {"aa bb cc", 30, {"aa bb ", "cc"}},  // a line as wide as the wrap takes no more words
           {"aa bb cc", 29, {"aa ", "bb cc"}},
           {"well-known word", 40, {"well-", "known ", "word"}},
           {"enormous", 5, {"enormous"}},  // a single word stays whole
           {"aa bb#cc", 1000, {"aa bb", "cc"}},
           {"aa bb", -1, {"aa bb"}}}) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.wrap));
    EXPECT_EQ(text_lines(font, c.text, c.wrap), c.lines);
  }
  // 5 for "a" plus 3 for "i" gives 8.
  EXPECT_EQ(text_line_width(font, "ai"), 8);
  // The width is that of the widest line, "aa" at 10. The height is two lines of 6.
  RTextSize size = text_size(font, "aa#i", -1, -1);
  EXPECT_EQ(size.width, 10);
  EXPECT_EQ(size.height, 12);
  // A separation of 20 replaces the font's line height, so two lines measure 2 × 20 = 40.
  EXPECT_EQ(text_size(font, "aa#i", 20, -1).height, 40);
}

TEST(DrawingText, AlignmentMovesLinesAndTheBlock) {
  const CFont font = BlockFont();
  struct Case {
    int halign, valign;
    std::vector<std::array<double, 2>> glyphs;
  };
  // "ab#i" at (100, 50): line widths 10 and 3, two lines of 6.
  for (const Case& c : std::vector<Case>{{0, 0, {{100, 50}, {105, 50}, {101, 56}}},
                                         {1, 0, {{95, 50}, {100, 50}, {100, 56}}},
                                         {2, 2, {{90, 38}, {95, 38}, {98, 44}}},
                                         {0, 1, {{100, 44}, {105, 44}, {101, 50}}}}) {
    SCOPED_TRACE(c.halign * 10 + c.valign);
    std::vector<std::array<double, 2>> placed;
    layout_text(font, "ab#i", 100, 50, -1, -1, c.halign, c.valign,
                [&](const RGlyph&, double x, double y) {
                  placed.push_back({x, y});
                });
    EXPECT_EQ(placed, c.glyphs);
  }
}

class DrawingFrame : public ::testing::Test {
 protected:
  // The frame is 64 × 48 when it opens. When no offscreen frame can be opened, the test is skipped
  // rather than failed.
  void SetUp() override {
    if (const std::string why = test::OpenOffscreenFrame(graphics_, 64, 48); !why.empty())
      GTEST_SKIP() << why;
  }
  uint32_t pixel(int x, int y) { return uint32_t(graphics_.device.get_pixel(x, y)); }
  CGraphics graphics_;
  GameResources resources_;
};

TEST_F(DrawingFrame, TextFromTheFontSheetInTheDrawingColour) {
  resources_.fonts.Add("blocks", BlockFont());
  // The draw state reads fonts from resources_ and reaches the frame through the callback.
  RDrawState state(&resources_, [this] { return &graphics_; });
  state.font = 0;
  state.color = kRed;
  state.halign = 2;
  // "a" takes 15..18 on y 10..15, and the second line runs y 16..21.
  draw_text(state, 20, 10, "a#i", -1, -1);  // right-aligned at x 20
  EXPECT_EQ(pixel(15, 10), uint32_t(kRed));
  EXPECT_EQ(pixel(18, 15), uint32_t(kRed));
  EXPECT_EQ(pixel(19, 10), 0u);              // the glyph is 4 wide in an advance of 5
  EXPECT_EQ(pixel(18, 17), uint32_t(kRed));  // "i" on the second line: 20 - 3 + its offset 1
  EXPECT_EQ(pixel(17, 17), 0u);
  EXPECT_EQ(pixel(15, 22), 0u);  // below both lines
  EXPECT_EQ(pixel(14, 10), 0u);
}

TEST_F(DrawingFrame, BuiltInFontDrawsWhenNoFontIsChosen) {
  RDrawState state(&resources_, [this] { return &graphics_; });
  state.font = -1;
  state.color = 0xFFFFFF;
  // Font -1 makes CurrentFont answer the built-in font rather than a resource.
  const CFont& font = state.CurrentFont();
  ASSERT_GT(font.glyphs['W'].width, 0) << "the built-in font renders from Liberation Sans";
  EXPECT_GT(font_line_height(font), 8);
  draw_text(state, 2, 2, "WWW", -1, -1);
  // Lit pixels are counted over an area instead of at exact places, because the shapes of the
  // built-in glyphs are not fixed by this test.
  int lit = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) lit += pixel(x, y) != 0;
  EXPECT_GT(lit, 20);
}

TEST(DrawingPrimitives, CirclePrecisionAndCornerRule) {
  struct Case {
    double asked;
    int stored;
  };
  // The precision is rounded down to a multiple of 4 and held within 4..64: 30 gives 28, 2 and -5
  // give 4, and 100 gives 64.
  for (const Case& c : std::vector<Case>{{30, 28}, {2, 4}, {100, 64}, {24, 24}, {-5, 4}}) {
    EXPECT_EQ(circle_precision_from(c.asked), c.stored) << c.asked;
  }
  // A whole coordinate gains 0.01, while a fractional one is kept as it is.
  EXPECT_DOUBLE_EQ(rectangle_corner(10), 10.01);
  EXPECT_DOUBLE_EQ(rectangle_corner(10.5), 10.5);
}

TEST_F(DrawingFrame, FilledRectangleCoversItsCornersInAnyOrder) {
  // The corners are given in reverse order, (20, 15) before (10, 5), and the filled rectangle
  // still covers the same box.
  draw_rectangle(graphics_.device, 20, 15, 10, 5, false, kBlue, 1);
  // Pixel centres lie on whole coordinates, so the moved corners take in pixels 11..20 and 6..15.
  EXPECT_EQ(pixel(11, 6), uint32_t(kBlue));
  EXPECT_EQ(pixel(20, 15), uint32_t(kBlue));
  EXPECT_EQ(pixel(10, 6), 0u);
  EXPECT_EQ(pixel(11, 5), 0u);
  EXPECT_EQ(pixel(21, 16), 0u);
  // The ellipse uses precision 24 in the box 30..50 by 10..30, centred on (40, 20).
  draw_ellipse(graphics_.device, 30, 10, 50, 30, 24, false, kRed, 1);
  EXPECT_EQ(pixel(40, 20), uint32_t(kRed));
  EXPECT_EQ(pixel(31, 11), 0u);  // the corner of the box lies outside the ellipse
}

}  // namespace
}  // namespace bk
