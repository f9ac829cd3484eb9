// Fonts: a glyph sheet of opacity bytes with the position, size, advance and offset of
// each of the 256 character codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kFontVersion = 800;

struct RGlyph {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t shift = 0;   // horizontal advance after the character
  int32_t offset = 0;  // added to the drawing x
  bool operator==(const RGlyph&) const = default;
};

class CFont {
 public:
  std::string font_name;
  int32_t size = 12;
  bool bold = false;
  bool italic = false;
  int32_t first = 32;
  int32_t last = 127;
  int32_t sprite = -1;  // a sprite index for fonts that scripts build from a sprite
  std::array<RGlyph, 256> glyphs{};
  int32_t sheet_width = 0;
  int32_t sheet_height = 0;
  std::vector<uint8_t> sheet;  // one opacity byte a pixel, row by row
  int32_t texture = -1;

  // Renders the glyph sheet and tables of first..last from the system font of this name,
  // size and style; false when no such font can be rendered.
  bool RenderFromSystemFont();

  // False for a wrong version, a negative sheet size or a sheet block too short.
  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
