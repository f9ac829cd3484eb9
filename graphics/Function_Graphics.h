// The drawing functions of the language: the drawing state (colour, alpha, font,
// alignment), the colour arithmetic, text, clearing and the plain primitives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bk {

class CFont;
class CGraphics;
class ScriptState;
struct GameResources;

// The drawing state of one run. The graphics state comes from `graphics`, which gives null
// while there is no display; drawing then does nothing and the state functions still work.
struct RDrawState {
  RDrawState(const GameResources* resources, std::function<CGraphics*()> graphics);
  ~RDrawState();
  int color = 0;  // 0xBBGGRR
  double alpha = 1;
  int font = -1;  // -1 is the built-in font
  int halign = 0, valign = 0;
  int circle_precision = 24;  // sides of circles and ellipses
  const GameResources* resources = nullptr;
  std::function<CGraphics*()> graphics;
  // Opacity textures of the fonts' glyph sheets, by font index (-1 the built-in font).
  std::map<int, int> font_textures;
  std::unique_ptr<CFont> builtin_font;

  // The font drawn with: the chosen font resource, or the built-in "Arial" 12.
  const CFont& CurrentFont();
};

// Colour arithmetic on 0xBBGGRR colours with components 0..255.
int make_color_rgb(int r, int g, int b);
int make_color_hsv(double h, double s, double v);
int color_hue(int color);
int color_saturation(int color);
int color_value(int color);
int merge_color(int c1, int c2, double amount);

// Text with the current font, colour, alpha and alignments; sep < 0 is the line height and
// wrap < 0 does not wrap. Nothing is drawn without a display or a glyph sheet.
void draw_text(RDrawState& state, double x, double y, const std::string& text, double sep, double wrap);

void RegisterGraphicsFunctions(ScriptState& state, RDrawState& draw);

}  // namespace bk
