/*
 * Renders the codes first to last of a font, read as the game's Windows-1252 bytes, into one 8-bit
 * coverage sheet with a box per code. FindFontFile asks fontconfig for a scalable file matching
 * the family, weight and slant, and FreeType opens it at the point size. A first pass measures
 * each code's bearing, ink width and advance. A layout loop packs the boxes into rows, doubling
 * the width until the sheet is no taller than it is wide. A last pass renders each glyph into its
 * box, and Library releases the FreeType handles on every return.
 */
#include "platform/Platform_Glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace bk::platform {
namespace {

// Windows-1252 codes 128..159 in Unicode; the other codes are the same as in Latin-1.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Codes 128..159 go through the table; any other code is used as its own Unicode value.
uint32_t CodePoint(int32_t c) {
  return c >= 128 && c < 160 ? kCp1252High[c - 128] : uint32_t(c);
}

// A configuration of its own, destroyed after the lookup, leaves the process-wide one alone.
std::string FindFontFile(const std::string& name, bool bold, bool italic) {
  // An empty string tells the caller that no font file was found.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Asks for outline fonts so any size can be drawn. FcFontMatch returns the closest match, which
  // may be another family.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

// The face is released before the library it came from.
struct Library {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

struct Metrics {
  int32_t a = 0, b = 0, advance = 0;  // left bearing, ink width, advance
  bool has_glyph = false;
};

}  // namespace

bool RenderGlyphSheet(const std::string& font_name, int32_t size, bool bold, bool italic,
                      int32_t first, int32_t last, RGlyphSheet& sheet) {
  sheet = RGlyphSheet();
  // The sheet is reset first, so a failed call leaves it empty. Codes must fit one byte because
  // metrics and glyphs are indexed 0..255.
  if (first < 0 || last > 255 || first > last || size <= 0 || size > 1000) return false;
  sheet.font_file = FindFontFile(font_name, bold, italic);
  if (sheet.font_file.empty()) return false;
  Library ft;
  if (FT_Init_FreeType(&ft.lib) || FT_New_Face(ft.lib, sheet.font_file.c_str(), 0, &ft.face))
    return false;
  // Point sizes at 96 dots per inch, as a Windows screen uses.
  if (FT_Set_Char_Size(ft.face, 0, FT_F26Dot6(size) * 64, 96, 96)) return false;
  // Size metrics are 26.6 fixed point, so >> 6 drops the fraction. The descender is negative, so h
  // is the full line height: with ascender 15 and descender -4 pixels, h is 19.
  const int32_t ascender = int32_t(ft.face->size->metrics.ascender >> 6);
  const int32_t h =
      int32_t((ft.face->size->metrics.ascender - ft.face->size->metrics.descender) >> 6);

  std::array<Metrics, 256> metrics{};
  for (int32_t c = first; c <= last; ++c) {
    Metrics& m = metrics[size_t(c)];
    FT_UInt index = FT_Get_Char_Index(ft.face, CodePoint(c));
    // A code the font lacks keeps zero metrics and has_glyph false; it still gets a 1-pixel-wide
    // box in the layout, but no ink.
    if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_DEFAULT)) continue;
    m.has_glyph = true;
    m.a = int32_t(ft.face->glyph->metrics.horiBearingX >> 6);
    // The ink width rounds up (+63) so partly covered pixels stay inside the box; the advance
    // rounds to nearest (+32).
    m.b = int32_t((ft.face->glyph->metrics.width + 63) >> 6);
    m.advance = int32_t((ft.face->glyph->advance.x + 32) >> 6);
  }

  // Layout passes with a doubling width until the sheet is no taller than it is wide.
  int32_t width = 64;
  // width is doubled before each pass, so the first pass uses 128.
  for (;;) {
    width *= 2;
    int32_t x = 0, y = 0;
    for (int32_t c = first; c <= last; ++c) {
      RGlyphBox& g = sheet.glyphs[size_t(c)];
      const Metrics& m = metrics[size_t(c)];
      g = RGlyphBox();
      // Each box gets one extra column, with one gap column between boxes and one gap row between
      // rows.
      g.width = m.b + 1;
      g.shift = m.advance;
      g.offset = m.a;
      g.height = h;
      // A row never wraps while it is empty, so a box wider than the sheet is still placed at x 0.
      if (x > 0 && x + g.width >= width) {
        x = 0;
        y += h + 1;
      }
      g.x = x;
      g.y = y;
      x += g.width + 1;
    }
    int32_t height = y + h + 1;
    // The loop stops at 8192 wide even if the sheet is still taller than wide.
    if (height <= width || width >= 8192) {
      sheet.width = width;
      sheet.height = height;
      break;
    }
  }

  sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), 0);
  for (int32_t c = first; c <= last; ++c) {
    if (!metrics[size_t(c)].has_glyph) continue;
    FT_UInt index = FT_Get_Char_Index(ft.face, CodePoint(c));
    // The index is looked up again because the metrics pass did not keep it.
    if (FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bitmap = ft.face->glyph->bitmap;
    const RGlyphBox& g = sheet.glyphs[size_t(c)];
    // The ink starts at the glyph's box; its rows sit on the baseline.
    int32_t left = g.x + int32_t(ft.face->glyph->bitmap_left) - metrics[size_t(c)].a;
    int32_t top = g.y + ascender - int32_t(ft.face->glyph->bitmap_top);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned col = 0; col < bitmap.width; ++col) {
        int32_t px = left + int32_t(col), py = top + int32_t(row);
        // Ink that falls outside the sheet is skipped rather than written.
        if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height) continue;
        // Mono bitmaps pack eight pixels per byte, most significant bit first, and map to 0 or
        // 255; grey bitmaps hold one byte per pixel.
        uint8_t v =
            bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                ? ((bitmap.buffer[row * unsigned(bitmap.pitch) + col / 8] >> (7 - col % 8)) & 1) *
                      255
                : bitmap.buffer[row * unsigned(std::abs(bitmap.pitch)) + col];
        uint8_t& out = sheet.pixels[size_t(py) * size_t(sheet.width) + size_t(px)];
        // Taking the maximum keeps the stronger value where ink lands on a pixel already set.
        out = std::max(out, v);
      }
    }
  }
  return true;
}

}  // namespace bk::platform
