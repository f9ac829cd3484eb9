// The drawing functions of the language.
#include "graphics/Function_Graphics.h"

#include <algorithm>
#include <cmath>

#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Class.h"
#include "resources/Resource_Tables.h"
#include "script/Code_Function.h"
#include "script/Variable_Class.h"

namespace bk {

RDrawState::RDrawState(const GameResources* res, std::function<CGraphics*()> g)
    : resources(res), graphics(std::move(g)) {}
RDrawState::~RDrawState() = default;

const CFont& RDrawState::CurrentFont() {
  if (font >= 0 && resources) {
    if (const CFont* f = resources->fonts.Get(font)) return *f;
  }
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

int make_color_rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

int make_color_hsv(double h, double s, double v) {
  double hue = h * 360.0 / 255.0, sat = s / 255.0, val = v / 255.0;
  double r = val, g = val, b = val;
  if (sat != 0) {
    if (hue >= 360) hue = 0;
    double sector = std::floor(hue / 60), f = hue / 60 - sector;
    double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (int(sector)) {
      case 0: r = val, g = t, b = p; break;
      case 1: r = q, g = val, b = p; break;
      case 2: r = p, g = val, b = t; break;
      case 3: r = p, g = q, b = val; break;
      case 4: r = t, g = p, b = val; break;
      default: r = val, g = p, b = q; break;
    }
  }
  return make_color_rgb(int(r * 255), int(g * 255), int(b * 255));
}

static void color_to_hsv(int color, double& h, double& s, double& v) {
  double r = (color & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = ((color >> 16) & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  h = 0;
  if (d > 0) {
    if (mx == r) h = 60 * (g - b) / d;
    else if (mx == g) h = 60 * (2 + (b - r) / d);
    else h = 60 * (4 + (r - g) / d);
    if (h < 0) h += 360;
  }
}

int color_hue(int color) {
  double h, s, v;
  color_to_hsv(color, h, s, v);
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

int merge_color(int c1, int c2, double amount) {
  int out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
    out |= (int(std::nearbyint((1 - amount) * a + amount * b)) & 0xFF) << shift;
  }
  return out;
}

namespace {

RDrawState& State(const RFunctionCall& c) { return *static_cast<RDrawState*>(c.data); }
int Int(const RFunctionCall& c, int i) { return int(std::nearbyint(c.args[i].Real())); }
double Real(const RFunctionCall& c, int i) { return c.args[i].Real(); }
std::string Text(const RFunctionCall& c, int i) {
  return c.args[i].IsString() ? c.args[i].ToStdString() : text_from_real(c.args[i].Real());
}

void F_draw_set_color(const RFunctionCall& c, RValue&) { State(c).color = Int(c, 0); }
void F_draw_get_color(const RFunctionCall& c, RValue& r) { r.SetReal(State(c).color); }
void F_draw_set_alpha(const RFunctionCall& c, RValue&) { State(c).alpha = std::min(1.0, Real(c, 0)); }
void F_draw_get_alpha(const RFunctionCall& c, RValue& r) { r.SetReal(State(c).alpha); }
void F_make_color_rgb(const RFunctionCall& c, RValue& r) {
  r.SetReal(make_color_rgb(Int(c, 0), Int(c, 1), Int(c, 2)));
}
void F_make_color_hsv(const RFunctionCall& c, RValue& r) {
  r.SetReal(make_color_hsv(Real(c, 0), Real(c, 1), Real(c, 2)));
}
void F_color_get_red(const RFunctionCall& c, RValue& r) { r.SetReal(Int(c, 0) & 0xFF); }
void F_color_get_green(const RFunctionCall& c, RValue& r) { r.SetReal((Int(c, 0) >> 8) & 0xFF); }
void F_color_get_blue(const RFunctionCall& c, RValue& r) { r.SetReal((Int(c, 0) >> 16) & 0xFF); }
void F_color_get_hue(const RFunctionCall& c, RValue& r) { r.SetReal(color_hue(Int(c, 0))); }
void F_color_get_saturation(const RFunctionCall& c, RValue& r) { r.SetReal(color_saturation(Int(c, 0))); }
void F_color_get_value(const RFunctionCall& c, RValue& r) { r.SetReal(color_value(Int(c, 0))); }
void F_merge_color(const RFunctionCall& c, RValue& r) { r.SetReal(merge_color(Int(c, 0), Int(c, 1), Real(c, 2))); }

void F_draw_set_font(const RFunctionCall& c, RValue&) {
  RDrawState& s = State(c);
  int font = Int(c, 0);
  s.font = s.resources && font >= 0 && s.resources->fonts.Get(font) ? font : -1;
}
int Alignment(int value) { return value == 1 || value == 2 ? value : 0; }
void F_draw_set_halign(const RFunctionCall& c, RValue&) { State(c).halign = Alignment(Int(c, 0)); }
void F_draw_set_valign(const RFunctionCall& c, RValue&) { State(c).valign = Alignment(Int(c, 0)); }

void F_string_width(const RFunctionCall& c, RValue& r) {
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

void F_draw_text(const RFunctionCall& c, RValue&) { draw_text(State(c), Real(c, 0), Real(c, 1), Text(c, 2), -1, -1); }
void F_draw_text_ext(const RFunctionCall& c, RValue&) {
  draw_text(State(c), Real(c, 0), Real(c, 1), Text(c, 2), Real(c, 3), Real(c, 4));
}

void Clear(const RFunctionCall& c, int color, double alpha) {
  RDrawState& s = State(c);
  if (CGraphics* g = s.graphics ? s.graphics() : nullptr; g && g->device.ready()) g->device.clear_alpha(color, alpha);
}
void F_draw_clear(const RFunctionCall& c, RValue&) { Clear(c, Int(c, 0), 1); }
void F_draw_clear_alpha(const RFunctionCall& c, RValue&) { Clear(c, Int(c, 0), Real(c, 1)); }

// The device to draw on, or null without a display.
CGraphicsDevice* Device(const RFunctionCall& c) {
  RDrawState& s = State(c);
  CGraphics* g = s.graphics ? s.graphics() : nullptr;
  return g && g->device.ready() ? &g->device : nullptr;
}
bool Outline(const RFunctionCall& c, int i) { return c.args[i].Real() >= 0.5; }

void F_draw_point(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c)) draw_point(*d, Real(c, 0), Real(c, 1), State(c).color, State(c).alpha);
}
void F_draw_line(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c)) draw_line(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), State(c).color, State(c).alpha);
}
void F_draw_rectangle(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_rectangle(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Outline(c, 4), State(c).color, State(c).alpha);
}
void F_draw_triangle(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_triangle(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), Real(c, 5), Outline(c, 6),
                  State(c).color, State(c).alpha);
}
void F_draw_circle(const RFunctionCall& c, RValue&) {
  const double x = Real(c, 0), y = Real(c, 1), r = Real(c, 2);
  if (auto* d = Device(c))
    draw_ellipse(*d, x - r, y - r, x + r, y + r, State(c).circle_precision, Outline(c, 3), State(c).color,
                 State(c).alpha);
}
void F_draw_ellipse(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_ellipse(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), State(c).circle_precision, Outline(c, 4),
                 State(c).color, State(c).alpha);
}
void F_draw_set_circle_precision(const RFunctionCall& c, RValue&) {
  State(c).circle_precision = circle_precision_from(Real(c, 0));
}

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
  int key = &font == s.builtin_font.get() ? -1 : s.font;
  auto it = s.font_textures.find(key);
  if (it != s.font_textures.end() && g.textures->texture_exists(it->second)) return it->second;
  if (font.sheet_width <= 0 || font.sheet_height <= 0 ||
      font.sheet.size() < size_t(font.sheet_width) * size_t(font.sheet_height))
    return -1;
  int id = g.textures->texture_from_alpha(font.sheet_width, font.sheet_height, font.sheet);
  if (id >= 0) s.font_textures[key] = id;
  return id;
}

void draw_text(RDrawState& s, double x, double y, const std::string& text, double sep, double wrap) {
  CGraphics* g = s.graphics ? s.graphics() : nullptr;
  if (!g || !g->textures) return;
  const CFont& font = s.CurrentFont();
  int texture = FontTexture(s, *g, font);
  if (texture < 0) return;
  int textures[1] = {texture};
  RImageStrip strip{textures, font.sheet_width, font.sheet_height, 0, 0};
  layout_text(font, text, x, y, sep, wrap, s.halign, s.valign, [&](const RGlyph& glyph, double gx, double gy) {
    draw_image_part(*g->textures, strip, 0, glyph.x, glyph.y, glyph.width, glyph.height, gx, gy, 1, 1, s.color,
                    s.alpha);
  });
}

void RegisterGraphicsFunctions(ScriptState& state, RDrawState& draw) { RegisterFunctions(state, kGraphicsRows, &draw); }

}  // namespace bk
