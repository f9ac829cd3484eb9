// Text layout over a font's glyph tables: the "#" line breaks, line breaking at a wrap
// width, line widths and the line height. Drawing goes glyph by glyph through a callback so
// the layout can be checked without a display.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/Font_Class.h"

namespace bk {

// A real shown as text: a whole number without decimals, otherwise with two decimals.
std::string text_from_real(double value);

// "#" starts a new line, "\#" is a literal "#"; a lone line feed, a carriage return and a
// carriage return + line feed each end a line. With wrap >= 0 each line is broken into
// words (a word ends after a space or a hyphen) so that no output line grows past `wrap`
// unless it holds a single word.
std::vector<std::string> text_lines(const CFont& font, std::string_view text, double wrap);

int text_line_width(const CFont& font, std::string_view line);
// The height of one line: the height of the "M" glyph, or the tallest glyph when the font
// has no "M".
int font_line_height(const CFont& font);

struct RTextSize {
  double width = 0, height = 0;
};
// Widest line and lines × separation (a separation below 0 is the line height).
RTextSize text_size(const CFont& font, std::string_view text, double sep, double wrap);

// Places every glyph of the text at (x, y) with the alignments (0 left/top, 1 centre/middle,
// 2 right/bottom), calling draw(glyph, gx, gy) for each glyph with a size.
void layout_text(const CFont& font, std::string_view text, double x, double y, double sep,
                 double wrap, int halign, int valign,
                 const std::function<void(const RGlyph&, double, double)>& draw);

}  // namespace bk
