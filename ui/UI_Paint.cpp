/*
 * Turns game colours into pixels and paints boxes, images and text into a TBitmap32, clipping
 * every write to the target's bounds. CDialogFont renders a glyph sheet once when it is built; it
 * then uses each glyph's advance to measure text and each glyph's coverage to blend it. BreakLines
 * measures with the same font, so the lines it returns fit the width that Draw later uses.
 */
#include "ui/UI_Paint.h"

#include <algorithm>

namespace bk {

uint32_t PixelOf(int32_t color) {
  // The low byte is red: 0x0000FF gives red 255 and blue 0, with full alpha.
  return MakeBGRA(uint8_t(color & 0xFF), uint8_t(color >> 8 & 0xFF), uint8_t(color >> 16 & 0xFF),
                  255);
}

CDialogFont::CDialogFont(const std::string& name, int32_t size, int32_t style) {
  // Sizes are clamped to the range 4 to 72 points, so 100 becomes 72 and 0 becomes 4.
  const int32_t points = std::clamp(size, 4, 72);
  // If the named font fails, the sans-serif sheet is tried; if both fail, loaded_ stays false.
  loaded_ = platform::RenderGlyphSheet(name, points, style & 1, style & 2, 0, 255, sheet_) ||
            platform::RenderGlyphSheet("sans-serif", points, style & 1, style & 2, 0, 255, sheet_);
  // The line height is the height of the 'A' glyph, and never less than 1.
  if (loaded_) line_height_ = std::max(1, sheet_.glyphs['A'].height);
}

int CDialogFont::Width(std::string_view text) const {
  int w = 0;
  // Without a sheet, each character counts as half the default line height of 16, which is 8
  // pixels, so layout still works.
  for (unsigned char c : text) w += loaded_ ? sheet_.glyphs[c].shift : line_height_ / 2;
  return w;
}

void CDialogFont::Draw(TBitmap32& target, int x, int y, std::string_view text,
                       int32_t color) const {
  if (!loaded_) return;
  const uint32_t r = uint32_t(color & 0xFF), g = uint32_t(color >> 8 & 0xFF),
                 b = uint32_t(color >> 16 & 0xFF);
  for (unsigned char c : text) {
    const platform::RGlyphBox& box = sheet_.glyphs[c];
    for (int gy = 0; gy < box.height; ++gy)
      for (int gx = 0; gx < box.width; ++gx) {
        // The sheet's value is the glyph's coverage: 0 is skipped, 255 replaces the target pixel,
        // and values in between blend with it.
        const uint32_t a =
            sheet_.pixels[size_t(box.y + gy) * size_t(sheet_.width) + size_t(box.x + gx)];
        const int px = x + box.offset + gx, py = y + gy;
        if (a == 0 || px < 0 || py < 0 || px >= target.width || py >= target.height) continue;
        uint32_t& d = target.At(px, py);
        // For example, a = 128 with source 255 over 0 gives (255*128 + 0)/255 = 128.
        auto mix = [a](uint32_t src, uint32_t dst) { return (src * a + dst * (255 - a)) / 255; };
        d = MakeBGRA(uint8_t(mix(r, d >> 16 & 0xFF)), uint8_t(mix(g, d >> 8 & 0xFF)),
                     uint8_t(mix(b, d & 0xFF)), 255);
      }
    // The pen moves by the glyph's advance, not by its bitmap width, so the offset only shifts
    // where the glyph is drawn.
    x += box.shift;
  }
}

void FillBox(TBitmap32& target, int x, int y, int w, int h, int32_t color) {
  const uint32_t p = PixelOf(color);
  for (int py = std::max(0, y); py < std::min(target.height, y + h); ++py)
    for (int px = std::max(0, x); px < std::min(target.width, x + w); ++px) target.At(px, py) = p;
}

void FrameBox(TBitmap32& target, int x, int y, int w, int h, int32_t color) {
  // The frame is four one-pixel strips, and the corners are painted twice.
  FillBox(target, x, y, w, 1, color);
  FillBox(target, x, y + h - 1, w, 1, color);
  FillBox(target, x, y, 1, h, color);
  FillBox(target, x + w - 1, y, 1, h, color);
}

void StretchImage(TBitmap32& target, int x, int y, int w, int h, const TBitmap32& image) {
  if (w <= 0 || h <= 0 || image.width <= 0 || image.height <= 0) return;
  for (int py = std::max(0, y); py < std::min(target.height, y + h); ++py) {
    // Nearest-neighbour sampling: with h = 200 and an image 100 high, target row 51 reads source
    // row 51*100/200 = 25; 64-bit products keep large sizes from overflowing.
    const int sy = int(int64_t(py - y) * image.height / h);
    for (int px = std::max(0, x); px < std::min(target.width, x + w); ++px) {
      const uint32_t src = image.At(int(int64_t(px - x) * image.width / w), sy);
      const uint32_t a = src >> 24;
      uint32_t& d = target.At(px, py);
      auto mix = [a](uint32_t s, uint32_t t) { return (s * a + t * (255 - a)) / 255; };
      // The blended pixel is always written with alpha 255.
      d = MakeBGRA(uint8_t(mix(src >> 16 & 0xFF, d >> 16 & 0xFF)),
                   uint8_t(mix(src >> 8 & 0xFF, d >> 8 & 0xFF)), uint8_t(mix(src & 0xFF, d & 0xFF)),
                   255);
    }
  }
}

std::vector<std::string> BreakLines(const std::string& text, const CDialogFont& font,
                                    int max_width) {
  // Starts with one empty line, so empty text gives one empty line.
  std::vector<std::string> hard{std::string()};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      hard.back() += '#';
      ++i;
    } else if (c == '\r') {
      // A "\r\n" pair counts as a single break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      hard.emplace_back();
    } else if (c == '\n' || c == '#') {
      hard.emplace_back();
    } else {
      hard.back() += c;
    }
  }
  std::vector<std::string> lines;
  for (const std::string& line : hard) {
    std::string rest = line;
    // Each hard line is cut at spaces until what remains fits or cannot be cut.
    while (font.Width(rest) > max_width) {
      // The last space that keeps the line inside the width; a word too long stays whole.
      size_t cut = std::string::npos;
      for (size_t s = rest.find(' '); s != std::string::npos; s = rest.find(' ', s + 1)) {
        if (font.Width(std::string_view(rest).substr(0, s)) > max_width) break;
        cut = s;
      }
      // When no space keeps the line within the width, or the only fitting cut is at position 0,
      // the rest is kept as one line even if it is too wide.
      if (cut == std::string::npos || cut == 0) break;
      lines.push_back(rest.substr(0, cut));
      // The space at the cut is dropped and is not carried to the next line.
      rest.erase(0, cut + 1);
    }
    lines.push_back(rest);
  }
  return lines;
}

}  // namespace bk
