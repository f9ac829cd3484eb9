// Glyph sheets rendered from a system font: the font is found by name, size, weight and
// slant, and each character code from first to last is laid out in rows on a sheet of
// opacity bytes whose width doubles until the sheet is no taller than it is wide.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bk::platform {

struct RGlyphBox {
  int32_t x = 0, y = 0, width = 0, height = 0, shift = 0, offset = 0;
};

struct RGlyphSheet {
  std::array<RGlyphBox, 256> glyphs{};
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // one opacity byte a pixel, row by row
  std::string font_file;        // the file the font was taken from
};

// Character codes are taken as Windows-1252 text. False when no font can be loaded or
// first..last is not a range inside 0..255.
bool RenderGlyphSheet(const std::string& font_name, int32_t size, bool bold, bool italic,
                      int32_t first, int32_t last, RGlyphSheet& sheet);

}  // namespace bk::platform
