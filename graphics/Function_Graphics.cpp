// The drawing functions of the language.
#include "graphics/Function_Graphics.h"

#include <algorithm>
#include <cmath>

#include "graphics/Function_3D.h"
#include "graphics/Function_Graphics_Args.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Class.h"
#include "resources/Resource_Tables.h"
#include "script/Code_Function.h"
#include "script/Variable_Class.h"

namespace bk {

// The 3-D state is created here and never reset, so `threed` is non-null for the whole life of the
// drawing state.
RDrawState::RDrawState(GameResources* res, std::function<CGraphics*()> g)
    : resources(res), graphics(std::move(g)), threed(std::make_unique<R3DState>()) {}
RDrawState::~RDrawState() = default;

// Null both when no graphics callback was given and when the callback itself returns null, i.e.
// while there is no display.
CGraphics* RDrawState::Graphics() const {
  return graphics ? graphics() : nullptr;
}

// Only the settings are restored; the cached font textures and the built-in font survive a reset,
// and the blend mode is reset only when a display exists.
void RDrawState::Reset() {
  color = 0;
  alpha = 1;
  font = -1;
  halign = valign = 0;
  circle_precision = 24;
  // Any primitive begun but not ended is discarded along with its vertices.
  primitive = RPrimitiveBuild{};
  if (CGraphics* g = Graphics()) g->device.set_blend_mode(0);
}

const CFont& RDrawState::CurrentFont() {
  // An index whose font resource has since disappeared falls through to the built-in font without
  // clearing `font`.
  if (font >= 0 && resources) {
    if (const CFont* f = resources->fonts.Get(font)) return *f;
  }
  // Built once on first use and kept until the drawing state is destroyed; glyphs cover character
  // codes 32 to 127 only.
  if (!builtin_font) {
    builtin_font = std::make_unique<CFont>();
    builtin_font->font_name = "Liberation Sans";
    builtin_font->size = 12;
    builtin_font->first = 32;
    builtin_font->last = 127;
    builtin_font->RenderFromSystemFont();  // without the font file the text stays invisible
  }
  return *builtin_font;
}

int make_color_rgb(int r, int g, int b) {
  // Components are not masked, so values outside 0..255 spill into the neighbouring byte; for
  // example r=255, g=128, b=0 gives 255 + 32768 = 0x0080FF.
  return r + 256 * g + 65536 * b;
}

int make_color_hsv(double h, double s, double v) {
  // All three inputs are on a 0..255 scale; the hue is stretched to degrees, so h=85 becomes 120°.
  double hue = h * 360.0 / 255.0, sat = s / 255.0, val = v / 255.0;
  double r = val, g = val, b = val;
  if (sat != 0) {
    // Only h=255 maps to exactly 360°; it wraps to 0 so the sector stays within 0..5.
    if (hue >= 360) hue = 0;
    double sector = std::floor(hue / 60), f = hue / 60 - sector;
    double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (int(sector)) {
      case 0:
        r = val, g = t, b = p;
        break;
      case 1:
        r = q, g = val, b = p;
        break;
      case 2:
        r = p, g = val, b = t;
        break;
      case 3:
        r = p, g = q, b = val;
        break;
      case 4:
        r = t, g = p, b = val;
        break;
      // Sector 5, and any sector outside 0..4, takes this branch.
      default:
        r = val, g = p, b = q;
        break;
    }
  }
  // Truncation, not rounding: a component of 0.5 gives int(127.5) = 127.
  return make_color_rgb(int(r * 255), int(g * 255), int(b * 255));
}

// Unpacks the 0xBBGGRR bytes to 0..1 and returns hue in degrees, saturation and value in 0..1;
// grey (d = 0) gets hue 0 and black gets saturation 0.
static void color_to_hsv(int color, double& h, double& s, double& v) {
  double r = (color & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0,
         b = ((color >> 16) & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  h = 0;
  if (d > 0) {
    // For pure green 0x00FF00, mx is g and d is 1, so h = 60 * (2 + 0) = 120°.
    if (mx == r)
      h = 60 * (g - b) / d;
    else if (mx == g)
      h = 60 * (2 + (b - r) / d);
    else
      h = 60 * (4 + (r - g) / d);
    if (h < 0) h += 360;
  }
}

int color_hue(int color) {
  double h, s, v;
  color_to_hsv(color, h, s, v);
  // Degrees are scaled back to 0..255 and truncated, so 120° gives 85.
  return int(h * 255 / 360);
}
int color_saturation(int color) {
  double h, s, v;
  color_to_hsv(color, h, s, v);
  return int(s * 255);
}
int color_value(int color) {
  double h, s, v;
  color_to_hsv(color, h, s, v);
  return int(v * 255);
}

// Mixes the low three bytes separately; any top byte of either colour is dropped.
int merge_color(int c1, int c2, double amount) {
  int out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
    // Masking keeps each result within its byte. With a=0, b=200 and amount 0.25 the result is 50;
    // amounts outside 0..1 wrap, e.g. 2 gives 400 & 0xFF = 144.
    out |= (RoundInt32((1 - amount) * a + amount * b) & 0xFF) << shift;
  }
  return out;
}

namespace {

using namespace drawing_args;

void F_draw_set_color(const RFunctionCall& c, RValue&) {
  State(c).color = Int(c, 0);
}
void F_draw_get_color(const RFunctionCall& c, RValue& r) {
  r.SetReal(State(c).color);
}
void F_draw_set_alpha(const RFunctionCall& c, RValue&) {
  // Only the upper bound is enforced; a negative alpha is stored as given.
  State(c).alpha = std::min(1.0, Real(c, 0));
}
void F_draw_get_alpha(const RFunctionCall& c, RValue& r) {
  r.SetReal(State(c).alpha);
}
void F_make_color_rgb(const RFunctionCall& c, RValue& r) {
  r.SetReal(make_color_rgb(Int(c, 0), Int(c, 1), Int(c, 2)));
}
void F_make_color_hsv(const RFunctionCall& c, RValue& r) {
  r.SetReal(make_color_hsv(Real(c, 0), Real(c, 1), Real(c, 2)));
}
void F_color_get_red(const RFunctionCall& c, RValue& r) {
  r.SetReal(Int(c, 0) & 0xFF);
}
void F_color_get_green(const RFunctionCall& c, RValue& r) {
  r.SetReal((Int(c, 0) >> 8) & 0xFF);
}
void F_color_get_blue(const RFunctionCall& c, RValue& r) {
  r.SetReal((Int(c, 0) >> 16) & 0xFF);
}
void F_color_get_hue(const RFunctionCall& c, RValue& r) {
  r.SetReal(color_hue(Int(c, 0)));
}
void F_color_get_saturation(const RFunctionCall& c, RValue& r) {
  r.SetReal(color_saturation(Int(c, 0)));
}
void F_color_get_value(const RFunctionCall& c, RValue& r) {
  r.SetReal(color_value(Int(c, 0)));
}
void F_merge_color(const RFunctionCall& c, RValue& r) {
  r.SetReal(merge_color(Int(c, 0), Int(c, 1), Real(c, 2)));
}

void F_draw_set_font(const RFunctionCall& c, RValue&) {
  RDrawState& s = State(c);
  int font = Int(c, 0);
  // An index with no loaded font resource selects the built-in font (-1) rather than keeping the
  // previous font.
  s.font = s.resources && font >= 0 && s.resources->fonts.Get(font) ? font : -1;
}
int Alignment(int value) {
  // 1 and 2 are kept and every other value becomes 0, the left or top alignment.
  return value == 1 || value == 2 ? value : 0;
}
void F_draw_set_halign(const RFunctionCall& c, RValue&) {
  State(c).halign = Alignment(Int(c, 0));
}
void F_draw_set_valign(const RFunctionCall& c, RValue&) {
  State(c).valign = Alignment(Int(c, 0));
}

void F_string_width(const RFunctionCall& c, RValue& r) {
  // Separation -1 and width -1 measure with the normal line height and no wrapping.
  r.SetReal(text_size(State(c).CurrentFont(), Text(c, 0), -1, -1).width);
}
void F_string_height(const RFunctionCall& c, RValue& r) {
  r.SetReal(text_size(State(c).CurrentFont(), Text(c, 0), -1, -1).height);
}
void F_string_width_ext(const RFunctionCall& c, RValue& r) {
  r.SetReal(text_size(State(c).CurrentFont(), Text(c, 0), Real(c, 1), Real(c, 2)).width);
}
void F_string_height_ext(const RFunctionCall& c, RValue& r) {
  r.SetReal(text_size(State(c).CurrentFont(), Text(c, 0), Real(c, 1), Real(c, 2)).height);
}

void F_draw_text(const RFunctionCall& c, RValue&) {
  draw_text(State(c), Real(c, 0), Real(c, 1), Text(c, 2), -1, -1);
}
void F_draw_text_ext(const RFunctionCall& c, RValue&) {
  draw_text(State(c), Real(c, 0), Real(c, 1), Text(c, 2), Real(c, 3), Real(c, 4));
}
void F_draw_text_transformed(const RFunctionCall& c, RValue&) {
  // The current colour is used for all four corners, so the per-glyph blending is skipped.
  const int col = State(c).color;
  draw_text_general(State(c), Real(c, 0), Real(c, 1), Text(c, 2), -1, -1, Real(c, 3), Real(c, 4),
                    Real(c, 5), col, col, col, col, State(c).alpha);
}
void F_draw_text_ext_transformed(const RFunctionCall& c, RValue&) {
  const int col = State(c).color;
  draw_text_general(State(c), Real(c, 0), Real(c, 1), Text(c, 2), Real(c, 3), Real(c, 4),
                    Real(c, 5), Real(c, 6), Real(c, 7), col, col, col, col, State(c).alpha);
}
void F_draw_text_color(const RFunctionCall& c, RValue&) {
  // Scale 1, 1 and angle 0 draw unscaled and unturned; the alpha comes from the argument, not from
  // the state.
  draw_text_general(State(c), Real(c, 0), Real(c, 1), Text(c, 2), -1, -1, 1, 1, 0, Int(c, 3),
                    Int(c, 4), Int(c, 5), Int(c, 6), Real(c, 7));
}
void F_draw_text_transformed_color(const RFunctionCall& c, RValue&) {
  draw_text_general(State(c), Real(c, 0), Real(c, 1), Text(c, 2), -1, -1, Real(c, 3), Real(c, 4),
                    Real(c, 5), Int(c, 6), Int(c, 7), Int(c, 8), Int(c, 9), Real(c, 10));
}
void F_draw_text_ext_color(const RFunctionCall& c, RValue&) {
  draw_text_general(State(c), Real(c, 0), Real(c, 1), Text(c, 2), Real(c, 3), Real(c, 4), 1, 1, 0,
                    Int(c, 5), Int(c, 6), Int(c, 7), Int(c, 8), Real(c, 9));
}
void F_draw_text_ext_transformed_color(const RFunctionCall& c, RValue&) {
  draw_text_general(State(c), Real(c, 0), Real(c, 1), Text(c, 2), Real(c, 3), Real(c, 4),
                    Real(c, 5), Real(c, 6), Real(c, 7), Int(c, 8), Int(c, 9), Int(c, 10),
                    Int(c, 11), Real(c, 12));
}

void Clear(const RFunctionCall& c, int color, double alpha) {
  // Without a device the clear is silently skipped.
  if (CGraphicsDevice* d = Device(c)) d->clear_alpha(color, alpha);
}
void F_draw_clear(const RFunctionCall& c, RValue&) {
  Clear(c, Int(c, 0), 1);
}
void F_draw_clear_alpha(const RFunctionCall& c, RValue&) {
  Clear(c, Int(c, 0), Real(c, 1));
}

bool Outline(const RFunctionCall& c, int i) {
  return Bool(c, i);
}

void F_draw_point(const RFunctionCall& c, RValue&) {
  // Each primitive call reads colour and alpha from the state at the time of the call and does
  // nothing without a device.
  if (auto* d = Device(c)) draw_point(*d, Real(c, 0), Real(c, 1), State(c).color, State(c).alpha);
}
void F_draw_line(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_line(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), State(c).color, State(c).alpha);
}
void F_draw_rectangle(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_rectangle(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Outline(c, 4),
                   State(c).color, State(c).alpha);
}
void F_draw_triangle(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_triangle(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), Real(c, 5),
                  Outline(c, 6), State(c).color, State(c).alpha);
}
void F_draw_circle(const RFunctionCall& c, RValue&) {
  // The circle is drawn as the ellipse in its bounding box: x=100, y=50, r=10 gives (90, 40) to
  // (110, 60).
  const double x = Real(c, 0), y = Real(c, 1), r = Real(c, 2);
  if (auto* d = Device(c))
    draw_ellipse(*d, x - r, y - r, x + r, y + r, State(c).circle_precision, Outline(c, 3),
                 State(c).color, State(c).alpha);
}
void F_draw_ellipse(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_ellipse(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), State(c).circle_precision,
                 Outline(c, 4), State(c).color, State(c).alpha);
}
void F_draw_set_circle_precision(const RFunctionCall& c, RValue&) {
  // The requested side count is passed through `circle_precision_from` rather than stored
  // directly.
  State(c).circle_precision = circle_precision_from(Real(c, 0));
}

// Each row gives the function's name, its argument count and its handler; `make_color` and
// `make_color_rgb` share one handler.
constexpr RFunctionRow kGraphicsRows[] = {
    {"draw_set_color", 1, F_draw_set_color},
    {"draw_get_color", 0, F_draw_get_color},
    {"draw_set_alpha", 1, F_draw_set_alpha},
    {"draw_get_alpha", 0, F_draw_get_alpha},
    {"make_color", 3, F_make_color_rgb},
    {"make_color_rgb", 3, F_make_color_rgb},
    {"make_color_hsv", 3, F_make_color_hsv},
    {"color_get_red", 1, F_color_get_red},
    {"color_get_green", 1, F_color_get_green},
    {"color_get_blue", 1, F_color_get_blue},
    {"color_get_hue", 1, F_color_get_hue},
    {"color_get_saturation", 1, F_color_get_saturation},
    {"color_get_value", 1, F_color_get_value},
    {"merge_color", 3, F_merge_color},
    {"draw_clear", 1, F_draw_clear},
    {"draw_clear_alpha", 2, F_draw_clear_alpha},
    {"draw_set_font", 1, F_draw_set_font},
    {"draw_set_halign", 1, F_draw_set_halign},
    {"draw_set_valign", 1, F_draw_set_valign},
    {"string_width", 1, F_string_width},
    {"string_height", 1, F_string_height},
    {"string_width_ext", 3, F_string_width_ext},
    {"string_height_ext", 3, F_string_height_ext},
    {"draw_text", 3, F_draw_text},
    {"draw_text_ext", 5, F_draw_text_ext},
    {"draw_text_transformed", 6, F_draw_text_transformed},
    {"draw_text_ext_transformed", 8, F_draw_text_ext_transformed},
    {"draw_text_color", 8, F_draw_text_color},
    {"draw_text_transformed_color", 11, F_draw_text_transformed_color},
    {"draw_text_ext_color", 10, F_draw_text_ext_color},
    {"draw_text_ext_transformed_color", 13, F_draw_text_ext_transformed_color},
    {"draw_point", 2, F_draw_point},
    {"draw_line", 4, F_draw_line},
    {"draw_rectangle", 5, F_draw_rectangle},
    {"draw_triangle", 7, F_draw_triangle},
    {"draw_circle", 4, F_draw_circle},
    {"draw_ellipse", 5, F_draw_ellipse},
    {"draw_set_circle_precision", 1, F_draw_set_circle_precision},
};

}  // namespace

// The glyph-sheet texture of the current font, made on first use; -1 without one.
static int FontTexture(RDrawState& s, CGraphics& g, const CFont& font) {
  // The built-in font always uses key -1, whatever `s.font` holds, so its texture is cached apart
  // from the resource fonts.
  int key = &font == s.builtin_font.get() ? -1 : s.font;
  auto it = s.font_textures.find(key);
  // A cached id is reused only while the texture still exists; otherwise the texture is rebuilt
  // and the cache entry replaced.
  if (it != s.font_textures.end() && g.textures->texture_exists(it->second)) return it->second;
  // The sheet must hold at least width × height opacity bytes; the product is computed in size_t.
  if (font.sheet_width <= 0 || font.sheet_height <= 0 ||
      font.sheet.size() < size_t(font.sheet_width) * size_t(font.sheet_height))
    return -1;
  int id = g.textures->texture_from_alpha(font.sheet_width, font.sheet_height, font.sheet);
  // A failed creation is not cached, so every later call tries again.
  if (id >= 0) s.font_textures[key] = id;
  return id;
}

void draw_text(RDrawState& s, double x, double y, const std::string& text, double sep,
               double wrap) {
  draw_text_general(s, x, y, text, sep, wrap, 1, 1, 0, s.color, s.color, s.color, s.color, s.alpha);
}

// Each byte of the colours mixed: (1 - t) a + t b.
static int MixColor(int a, int b, double t) {
  // Clamping makes points outside the measured block take the nearest edge colour instead of
  // extrapolating.
  return merge_color(a, b, std::clamp(t, 0.0, 1.0));
}

void draw_text_general(RDrawState& s, double x, double y, const std::string& text, double sep,
                       double wrap, double xscale, double yscale, double angle, int c1, int c2,
                       int c3, int c4, double alpha) {
  CGraphics* g = s.Graphics();
  // Nothing is drawn, and no font texture is made, until a display with a texture table and a
  // ready device exists.
  if (!g || !g->textures || !g->device.ready()) return;
  const CFont& font = s.CurrentFont();
  int texture = FontTexture(s, *g, font);
  if (texture < 0) return;
  int textures[1] = {texture};
  RImageStrip strip{textures, font.sheet_width, font.sheet_height, 0, 0};
  // When all four corners match, every glyph keeps c1 and color_at is never called.
  const bool one_color = c1 == c2 && c2 == c3 && c3 == c4;
  // The block as laid out without scale or turn, for blending the corner colours.
  const RTextSize size = text_size(font, text, sep, wrap);
  // Horizontal centring floors half the width, so a 101-pixel block starts 50 pixels left of x;
  // vertical centring uses the exact half height.
  const double left = x - (s.halign == 1   ? std::floor(size.width / 2)
                           : s.halign == 2 ? size.width
                                           : 0);
  const double top = y - (s.valign == 1 ? size.height / 2 : s.valign == 2 ? size.height : 0);
  // Bilinear blend over the unscaled block: along the top from c1 to c2, along the bottom from c4
  // to c3, then between them by v. A point halfway along the top edge gets the even mix of c1 and
  // c2.
  auto color_at = [&](double px, double py) {
    const double u = size.width > 0 ? (px - left) / size.width : 0;
    const double v = size.height > 0 ? (py - top) / size.height : 0;
    return MixColor(MixColor(c1, c2, u), MixColor(c4, c3, u), v);
  };
  // The layout reports each glyph's unscaled top-left, so colours are sampled in the same space as
  // `size`; only the drawn position is scaled and turned.
  layout_text(font, text, x, y, sep, wrap, s.halign, s.valign,
              [&](const RGlyph& glyph, double gx, double gy) {
                // The glyph's top-left, scaled and turned about (x, y) with the block.
                double px, py;
                rotate_corner(x, y, (gx - x) * xscale, (gy - y) * yscale, angle, px, py);
                // Corners go clockwise from top-left, matching c1..c4 of the block.
                int k1 = c1, k2 = c1, k3 = c1, k4 = c1;
                if (!one_color) {
                  k1 = color_at(gx, gy);
                  k2 = color_at(gx + glyph.width, gy);
                  k3 = color_at(gx + glyph.width, gy + glyph.height);
                  k4 = color_at(gx, gy + glyph.height);
                }
                // Each glyph is cut from frame 0 of the one-texture strip at its sheet position,
                // with the same scale and angle as the block, so glyphs turn together.
                draw_image_general(*g->textures, strip, 0, glyph.x, glyph.y, glyph.width,
                                   glyph.height, px, py, xscale, yscale, angle, k1, k2, k3, k4,
                                   alpha);
              });
}

void RegisterGraphicsFunctions(ScriptState& state, RDrawState& draw) {
  // Each family receives the same drawing state, so all of them share colour, alpha, font and the
  // 3-D state.
  RegisterFunctions(state, kGraphicsRows, &draw);
  RegisterGraphicsPrimitiveFunctions(state, draw);
  RegisterGraphicsImageFunctions(state, draw);
  RegisterGraphicsWindowFunctions(state, draw);
  Register3DFunctions(state, draw);
}

}  // namespace bk
