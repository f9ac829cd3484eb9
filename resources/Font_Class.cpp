/*
 * Loads, builds and saves a font's glyph table and opacity sheet. Read starts from a default font,
 * checks the version, then reads the style, all 256 glyph entries and the sheet block.
 * RenderFromSystemFont replaces the table and sheet with a platform rendering. Write emits the
 * same layout that Read consumes, so a written font reads back field for field.
 */
#include "resources/Font_Class.h"

#include <algorithm>
#include <cstring>

#include "platform/Platform_Glyphs.h"

namespace bk {

// Resetting first means a false return leaves the fields not yet read at their defaults.
bool CFont::Read(CStream& s) {
  *this = CFont();
  if (s.ReadInteger() != kFontVersion) return false;
  font_name = s.ReadString();
  size = s.ReadInteger();
  bold = s.ReadBoolean();
  italic = s.ReadBoolean();
  first = s.ReadInteger();
  last = s.ReadInteger();
  // Every code has its entry, whatever first and last cover.
  for (RGlyph& g : glyphs) {
    g.x = s.ReadInteger();
    g.y = s.ReadInteger();
    g.width = s.ReadInteger();
    g.height = s.ReadInteger();
    g.shift = s.ReadInteger();
    g.offset = s.ReadInteger();
  }
  sheet_width = s.ReadInteger();
  sheet_height = s.ReadInteger();
  if (sheet_width < 0 || sheet_height < 0) return false;
  // The product is taken in 64 bits so two large sizes cannot overflow; a 256 by 64 sheet needs
  // 16384 bytes, and any extra bytes in the block are ignored.
  uint64_t bytes = uint64_t(sheet_width) * uint64_t(sheet_height);
  CStream block = s.ReadStream();
  if (block.Size() < bytes) return false;
  sheet.assign(block.Data(), block.Data() + bytes);
  return true;
}

bool CFont::RenderFromSystemFont() {
  platform::RGlyphSheet rendered;
  if (!platform::RenderGlyphSheet(font_name, size, bold, italic, first, last, rendered))
    return false;
  // All 256 entries are replaced, not only those of first..last.
  for (size_t c = 0; c < glyphs.size(); ++c) {
    const platform::RGlyphBox& g = rendered.glyphs[c];
    glyphs[c] = {g.x, g.y, g.width, g.height, g.shift, g.offset};
  }
  sheet_width = rendered.width;
  sheet_height = rendered.height;
  sheet = std::move(rendered.pixels);
  return true;
}

void CFont::Write(CStream& s) const {
  s.WriteInteger(kFontVersion);
  s.WriteString(font_name);
  s.WriteInteger(size);
  s.WriteBoolean(bold);
  s.WriteBoolean(italic);
  s.WriteInteger(first);
  s.WriteInteger(last);
  for (const RGlyph& g : glyphs) {
    for (int32_t v : {g.x, g.y, g.width, g.height, g.shift, g.offset}) s.WriteInteger(v);
  }
  s.WriteInteger(sheet_width);
  s.WriteInteger(sheet_height);
  // The block is always exactly width times height bytes: a shorter sheet is padded with zeros and
  // a longer one is cut, so Read's length check passes on the result.
  std::vector<uint8_t> bytes(size_t(sheet_width) * size_t(sheet_height), 0);
  std::memcpy(bytes.data(), sheet.data(), std::min(bytes.size(), sheet.size()));
  s.WriteStream(CStream(std::move(bytes)));
}

}  // namespace bk
