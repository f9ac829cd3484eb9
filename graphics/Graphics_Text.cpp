// Text layout over a font's glyph tables.
#include "graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bk {

// Whole values below 1e15 in magnitude print with no decimals (3.0 gives "3"). Everything else
// prints with two decimals: fractions (2.5 gives "2.50"), larger whole values, NaN and infinities.
std::string text_from_real(double value) {
  char buffer[64];
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  else
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

int text_line_width(const CFont& font, std::string_view line) {
  int width = 0;
  // The width is the sum of each glyph's advance (shift), not its drawn width. Bytes are read as
  // unsigned, so characters above 127 index the table upward.
  for (unsigned char c : line) width += font.glyphs[c].shift;
  return width;
}

int font_line_height(const CFont& font) {
  // A font whose glyphs all have zero height gets a line height of 0.
  int m = font.glyphs['M'].height;
  if (m > 0) return m;
  int tallest = 0;
  for (const RGlyph& g : font.glyphs) tallest = std::max(tallest, g.height);
  return tallest;
}

static std::vector<std::string> split_lines(std::string_view text) {
  // Starts with one empty line, so empty text gives one empty line and a trailing break adds an
  // empty last line ("a#" gives "a" and "").
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      lines.back() += '#';
      ++i;
    } else if (c == '#' || c == '\n') {
      lines.emplace_back();
    } else if (c == '\r') {
      // A carriage return directly followed by a line feed counts as a single break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::vector<std::string> text_lines(const CFont& font, std::string_view text, double wrap) {
  std::vector<std::string> lines = split_lines(text);
  // A negative wrap means the split lines come back unwrapped.
  if (wrap < 0) return lines;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.empty()) {
      out.emplace_back();
      continue;
    }
    // Each word keeps its trailing space or hyphen, so joined words need no separator and their
    // widths include the space: "ab cd" gives "ab " and "cd".
    std::vector<std::string> words(1);
    for (char c : line) {
      words.back() += c;
      if (c == ' ' || c == '-') words.emplace_back();
    }
    // A line ending in a space or hyphen leaves an empty last word, which is dropped here.
    if (words.back().empty()) words.pop_back();
    std::string current = words[0];
    for (size_t w = 1; w < words.size(); ++w) {
      std::string joined = current + words[w];
      // With wrap 10, "ab " of width 6 and "cd" of width 4 join, since 10 <= 10. A word that does
      // not fit starts a new line, so a single word wider than wrap stands alone.
      if (text_line_width(font, current) < wrap && text_line_width(font, joined) <= wrap) {
        current = std::move(joined);
      } else {
        out.push_back(std::move(current));
        current = words[w];
      }
    }
    out.push_back(std::move(current));
  }
  return out;
}

RTextSize text_size(const CFont& font, std::string_view text, double sep, double wrap) {
  std::vector<std::string> lines = text_lines(font, text, wrap);
  // The same negative-separation rule as layout_text, so measured size and drawn layout agree.
  if (sep < 0) sep = font_line_height(font);
  RTextSize size;
  for (const std::string& line : lines)
    size.width = std::max<double>(size.width, text_line_width(font, line));
  size.height = double(lines.size()) * sep;
  return size;
}

void layout_text(const CFont& font, std::string_view text, double x, double y, double sep,
                 double wrap, int halign, int valign,
                 const std::function<void(const RGlyph&, double, double)>& draw) {
  std::vector<std::string> lines = text_lines(font, text, wrap);
  if (sep < 0) sep = font_line_height(font);
  double block = double(lines.size()) * sep;
  if (valign == 1)
    y -= block / 2;
  else if (valign == 2)
    y -= block;
  for (size_t i = 0; i < lines.size(); ++i) {
    double width = text_line_width(font, lines[i]);
    double lx = x;
    if (halign == 1)
      lx -= std::floor(width / 2);
    else if (halign == 2)
      lx -= width;
    double ly = y + double(i) * sep;
    for (unsigned char c : lines[i]) {
      const RGlyph& g = font.glyphs[c];
      // Glyphs with no size, such as a space, are not drawn but still advance the pen.
      if (g.width > 0 && g.height > 0) draw(g, lx + g.offset, ly);
      lx += g.shift;
    }
  }
}

}  // namespace bk
