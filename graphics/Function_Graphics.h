// The drawing functions of the language: the drawing state (colour, alpha, font,
// alignment, the primitive being built), the colour arithmetic, text, clearing, primitives,
// the display and the window, sprites, backgrounds, textures and surfaces.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Graphics_Image_Draw.h"
#include "platform/Platform_Device.h"

namespace bk {

class CFont;
class CGraphics;
struct R3DState;
class ScriptState;
struct GameResources;
struct TBitmap32;

// The primitive collected between draw_primitive_begin and draw_primitive_end.
struct RPrimitiveBuild {
  bool active = false;
  int kind = 0;
  bool textured = false;
  int texture = -1;
  std::vector<RVertex> vertices;
};

// The drawing state of one run. The graphics state comes from `graphics`, which gives null
// while there is no display; drawing then does nothing and the state functions still work.
struct RDrawState {
  RDrawState(GameResources* resources, std::function<CGraphics*()> graphics);
  ~RDrawState();
  int color = 0;  // 0xBBGGRR
  double alpha = 1;
  int font = -1;  // -1 is the built-in font
  int halign = 0, valign = 0;
  int circle_precision = 24;           // sides of circles and ellipses
  GameResources* resources = nullptr;  // their textures are made on first use
  std::function<CGraphics*()> graphics;
  // Opacity textures of the fonts' glyph sheets, by font index (-1 the built-in font).
  std::map<int, int> font_textures;
  std::unique_ptr<CFont> builtin_font;
  RPrimitiveBuild primitive;
  std::unique_ptr<R3DState> threed;  // never null

  // The font drawn with: the chosen font resource, or the built-in "Arial" 12.
  const CFont& CurrentFont();
  // The graphics state, or null without a display.
  CGraphics* Graphics() const;
  // Back to the state a game starts with: black, opaque, the built-in font, top-left
  // alignment, 24 sides, no primitive, the normal blend mode.
  void Reset();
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
void draw_text(RDrawState& state, double x, double y, const std::string& text, double sep,
               double wrap);
// Text scaled and turned about (x, y) as one block, with the corner colours c1..c4 (top-left,
// top-right, bottom-right, bottom-left of the block) blended across it, and one alpha.
void draw_text_general(RDrawState& state, double x, double y, const std::string& text, double sep,
                       double wrap, double xscale, double yscale, double angle, int c1, int c2,
                       int c3, int c4, double alpha);

// The bar colour of a health bar: mincol at 0, the even mix of both at 50, maxcol at 100,
// blended in between.
int healthbar_color(double amount, int mincol, int maxcol);

// The images of a sprite or background as textures, made on first use; an empty strip for
// a missing resource or without a display.
RImageStrip sprite_strip(RDrawState& state, int sprite);
RImageStrip background_strip(RDrawState& state, int background);
// The room area the current view shows (the bounding box when it is turned), for tiling.
RArea visible_area(RDrawState& state);

// Writes an image as a file: PNG when the name ends in ".png" in any case, else a Windows
// bitmap; every alpha becomes 255. False when nothing could be written.
bool save_image_file(const std::string& file_name, TBitmap32 image);

// Registers every drawing function; the families below are registered by it.
void RegisterGraphicsFunctions(ScriptState& state, RDrawState& draw);
void RegisterGraphicsWindowFunctions(ScriptState& state, RDrawState& draw);
void RegisterGraphicsPrimitiveFunctions(ScriptState& state, RDrawState& draw);
void RegisterGraphicsImageFunctions(ScriptState& state, RDrawState& draw);

}  // namespace bk
