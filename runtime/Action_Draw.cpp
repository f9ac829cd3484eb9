// The drawing actions.
#include "runtime/Action_Draw.h"

#include <cmath>
#include <string>

#include "graphics/Function_Graphics.h"
#include "graphics/Function_Graphics_Args.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Text.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Misc.h"

namespace bk {

namespace {

using namespace args;

// The runtime behind the call: the call's data pointer cast back, which is why
// RegisterDrawActionFunctions hands &runtime to RegisterFunctions along with the rows.
CRuntime& RT(const RFunctionCall& c) {
  return *static_cast<CRuntime*>(c.data);
}
RDrawState& Draw(const RFunctionCall& c) {
  return RT(c).DrawState();
}
// May be null; the actions that read the instance check it before use.
CInstance* Self(const RFunctionCall& c) {
  return static_cast<CInstance*>(c.self);
}

// The offset that relative actions add to their coordinates: the instance's position.
struct ROffset {
  double x = 0, y = 0;
};
// Zero unless the running action is relative (CallActionFunction sets event.argument_relative) and
// there is a calling instance. For example, an instance at (100, 50) running a relative action
// with x 10 and y 0 draws at (110, 50).
ROffset Offset(const RFunctionCall& c) {
  const CInstance* s = Self(c);
  if (!RT(c).event.argument_relative || !s) return {};
  return {s->x, s->y};
}
CGraphicsDevice* Device(const RFunctionCall& c) {
  return drawing_args::Device(Draw(c));
}
CTextureTable* Textures(const RFunctionCall& c) {
  return drawing_args::Textures(Draw(c));
}

// The colours of the health action's menus, in menu order.
constexpr int kMenuColors[] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000,
                               0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF, 0x00FF00,
                               0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
// Sixteen entries, which is the range check for the health action's colour choices.
constexpr int kMenuColorCount = int(sizeof kMenuColors / sizeof kMenuColors[0]);

// Arguments: sprite, x, y, sub-image. Nothing is drawn without a texture table or when the
// sprite's strip has no textures. For sub-image -1 an image_index of 2.7 floors to 2, and without
// an instance it is 0.
void F_action_draw_sprite(const RFunctionCall& c, RValue&) {
  const ROffset o = Offset(c);
  RDrawState& d = Draw(c);
  CTextureTable* t = Textures(c);
  const RImageStrip strip = sprite_strip(d, Int(c, 0));
  if (!t || strip.textures.empty()) return;
  // Sub-image -1 is the instance's current one.
  int index = Int(c, 3);
  if (index == -1) index = Self(c) ? RoundInt32(std::floor(Self(c)->image_index)) : 0;
  draw_image(*t, strip, index, Real(c, 1) + o.x, Real(c, 2) + o.y);
}

// Argument 3 chooses tiling: image 0 is repeated over the visible area from (x, y); otherwise it
// is drawn once.
void F_action_draw_background(const RFunctionCall& c, RValue&) {
  const ROffset o = Offset(c);
  RDrawState& d = Draw(c);
  CTextureTable* t = Textures(c);
  const RImageStrip strip = background_strip(d, Int(c, 0));
  if (!t || strip.textures.empty()) return;
  if (Bool(c, 3))
    draw_image_tiled(*t, strip, 0, Real(c, 1) + o.x, Real(c, 2) + o.y, 1, 1, 0xFFFFFF, 1,
                     visible_area(d));
  else
    draw_image(*t, strip, 0, Real(c, 1) + o.x, Real(c, 2) + o.y);
}

// Argument 0 is the text and arguments 1 and 2 are its position, both moved by the offset.
void F_action_draw_text(const RFunctionCall& c, RValue&) {
  const ROffset o = Offset(c);
  draw_text(Draw(c), Real(c, 1) + o.x, Real(c, 2) + o.y, drawing_args::Text(c, 0), -1, -1);
}

// The three extra arguments go straight to draw_text_general, with the current drawing colour at
// all four corners and the current alpha.
void F_action_draw_text_transformed(const RFunctionCall& c, RValue&) {
  const ROffset o = Offset(c);
  RDrawState& d = Draw(c);
  draw_text_general(d, Real(c, 1) + o.x, Real(c, 2) + o.y, drawing_args::Text(c, 0), -1, -1,
                    Real(c, 3), Real(c, 4), Real(c, 5), d.color, d.color, d.color, d.color,
                    d.alpha);
}

// The four corner arguments (x1, y1, x2, y2) with the offset.
struct RBox {
  double x1, y1, x2, y2;
};
// Both corners get the same offset, so a relative box keeps its size and only moves.
RBox Box(const RFunctionCall& c) {
  const ROffset o = Offset(c);
  return {Real(c, 0) + o.x, Real(c, 1) + o.y, Real(c, 2) + o.x, Real(c, 3) + o.y};
}

// The shape actions take 0 for filled and 1 for an outline.
void F_action_draw_rectangle(const RFunctionCall& c, RValue&) {
  // Argument 4 is the outline flag; without a device nothing is drawn.
  const RBox b = Box(c);
  if (auto* dev = Device(c))
    draw_rectangle(*dev, b.x1, b.y1, b.x2, b.y2, Bool(c, 4), Draw(c).color, Draw(c).alpha);
}
// The corner colours go in as c1, c2, c2, c1, while the vertical form below passes c1, c1, c2, c2.
// Both gradient forms are always filled.
void F_action_draw_gradient_hor(const RFunctionCall& c, RValue&) {
  const RBox b = Box(c);
  const int c1 = Int(c, 4), c2 = Int(c, 5);
  if (auto* dev = Device(c))
    draw_rectangle_color(*dev, b.x1, b.y1, b.x2, b.y2, c1, c2, c2, c1, false, Draw(c).alpha);
}
void F_action_draw_gradient_vert(const RFunctionCall& c, RValue&) {
  const RBox b = Box(c);
  const int c1 = Int(c, 4), c2 = Int(c, 5);
  if (auto* dev = Device(c))
    draw_rectangle_color(*dev, b.x1, b.y1, b.x2, b.y2, c1, c1, c2, c2, false, Draw(c).alpha);
}
// The drawing state's circle_precision sets how finely the outline is drawn.
void F_action_draw_ellipse(const RFunctionCall& c, RValue&) {
  const RBox b = Box(c);
  RDrawState& d = Draw(c);
  if (auto* dev = Device(c))
    draw_ellipse(*dev, b.x1, b.y1, b.x2, b.y2, d.circle_precision, Bool(c, 4), d.color, d.alpha);
}
// Arguments 4 and 5 are the two colours, and the shape is always filled.
void F_action_draw_ellipse_gradient(const RFunctionCall& c, RValue&) {
  const RBox b = Box(c);
  RDrawState& d = Draw(c);
  if (auto* dev = Device(c))
    draw_ellipse_color(*dev, b.x1, b.y1, b.x2, b.y2, d.circle_precision, Int(c, 4), Int(c, 5),
                       false, d.alpha);
}
void F_action_draw_line(const RFunctionCall& c, RValue&) {
  const RBox b = Box(c);
  if (auto* dev = Device(c)) draw_line(*dev, b.x1, b.y1, b.x2, b.y2, Draw(c).color, Draw(c).alpha);
}
// Argument 4 is passed on to draw_arrow together with the two end points.
void F_action_draw_arrow(const RFunctionCall& c, RValue&) {
  const RBox b = Box(c);
  if (auto* dev = Device(c))
    draw_arrow(*dev, b.x1, b.y1, b.x2, b.y2, Real(c, 4), Draw(c).color, Draw(c).alpha);
}

// Draws exactly as F_action_draw_text does: argument 0 as text at (argument 1, argument 2).
void F_action_draw_variable(const RFunctionCall& c, RValue&) {
  const ROffset o = Offset(c);
  draw_text(Draw(c), Real(c, 1) + o.x, Real(c, 2) + o.y, drawing_args::Text(c, 0), -1, -1);
}
// Here x and y come first and the caption is argument 2, which is placed before the score. For
// example, "Score: " with a score of 150 draws "Score: 150".
void F_action_draw_score(const RFunctionCall& c, RValue&) {
  const ROffset o = Offset(c);
  draw_text(Draw(c), Real(c, 0) + o.x, Real(c, 1) + o.y,
            drawing_args::Text(c, 2) + std::to_string(RT(c).g.score), -1, -1);
}
// Same layout as the score action, but with the lives count.
void F_action_draw_life(const RFunctionCall& c, RValue&) {
  const ROffset o = Offset(c);
  draw_text(Draw(c), Real(c, 0) + o.x, Real(c, 1) + o.y,
            drawing_args::Text(c, 2) + std::to_string(RT(c).g.lives), -1, -1);
}
// One image of the sprite per life, side by side from (x, y).
void F_action_draw_life_images(const RFunctionCall& c, RValue&) {
  // With 3 lives, a strip width of 32 and x of 10, image 0 is drawn at x 10, 42 and 74. A lives
  // count of zero or less draws nothing.
  const ROffset o = Offset(c);
  CTextureTable* t = Textures(c);
  const RImageStrip strip = sprite_strip(Draw(c), Int(c, 2));
  if (!t || strip.textures.empty()) return;
  for (int32_t i = 0; i < RT(c).g.lives; ++i)
    draw_image(*t, strip, 0, Real(c, 0) + o.x + double(i) * strip.width, Real(c, 1) + o.y);
}
// The health bar: back colour 0 none, then the menu colours; bar colour 0 green to red,
// 1 white to black, then the menu colours.
void F_action_draw_health(const RFunctionCall& c, RValue&) {
  // Examples: bar 1 gives the black and white pair, while bar 3 uses kMenuColors[1] as both ends,
  // so the bar has one colour. A bar of 20 is out of range and keeps the default pair. A back of 0
  // or 17 shows no back, and back 1 uses kMenuColors[0].
  const RBox b = Box(c);
  const int back = Int(c, 4), bar = Int(c, 5);
  int mincol = 0x0000FF, maxcol = 0x00FF00;
  if (bar == 1) {
    mincol = 0x000000;
    maxcol = 0xFFFFFF;
  } else if (bar >= 2 && bar - 2 < kMenuColorCount) {
    mincol = maxcol = kMenuColors[bar - 2];
  }
  const bool show_back = back >= 1 && back - 1 < kMenuColorCount;
  // The game's health value sets both how far the bar is filled and, through healthbar_color, its
  // colour between mincol and maxcol.
  const double health = RT(c).g.health;
  if (auto* dev = Device(c))
    draw_healthbar(*dev, b.x1, b.y1, b.x2, b.y2, health, show_back ? kMenuColors[back - 1] : 0,
                   healthbar_color(health, mincol, maxcol), 0, show_back, true, Draw(c).alpha);
}

// Sets the one drawing colour that the shape, line and text actions read.
void F_action_color(const RFunctionCall& c, RValue&) {
  Draw(c).color = Int(c, 0);
}
// The font (one that does not exist is the built-in one) and the horizontal alignment.
void F_action_font(const RFunctionCall& c, RValue&) {
  // A font index is kept only if resources exist and fonts.Get finds it. Otherwise the font is -1.
  // Alignments 1 and 2 are kept and any other value, such as 5, becomes 0.
  RDrawState& d = Draw(c);
  const int font = Int(c, 0);
  d.font = d.resources && font >= 0 && d.resources->fonts.Get(font) ? font : -1;
  const int align = Int(c, 1);
  d.halign = align == 1 || align == 2 ? align : 0;
}
void F_action_draw_font(const RFunctionCall& c, RValue&) {
  RDrawState& d = Draw(c);
  const int font = Int(c, 0);
  d.font = d.resources && font >= 0 && d.resources->fonts.Get(font) ? font : -1;
}
// 0 switches, 1 makes the window a window, 2 makes it full screen.
void F_action_fullscreen(const RFunctionCall& c, RValue&) {
  // There is nothing to change without a graphics object.
  CGraphics* g = Draw(c).Graphics();
  if (!g) return;
  // Any value other than 1 or 2 toggles the current state.
  const int how = Int(c, 0);
  g->window.set_fullscreen(how == 1 ? false : how == 2 ? true : !g->window.fullscreen());
}
// The screen as it is drawn so far, as PNG or bitmap by the file name's extension.
void F_action_snapshot(const RFunctionCall& c, RValue&) {
  // An empty name is reported and nothing is captured. The capture covers the whole back buffer,
  // and when it yields nothing no file is written.
  const std::string name = drawing_args::Text(c, 0);
  if (name.empty()) {
    ReportActionError(c.state, "Trying to save screen to empty image file name.", false);
    return;
  }
  CGraphicsDevice* dev = Device(c);
  if (!dev) return;
  if (auto image = dev->capture_screen(0, 0, dev->backbuffer_width(), dev->backbuffer_height()))
    save_image_file(name, std::move(*image));
}

// Each row gives the script name, its argument count and its handler. Several names share a
// handler.
constexpr RFunctionRow kDrawActionRows[] = {
    {"action_draw_sprite", 4, F_action_draw_sprite},
    {"action_draw_background", 4, F_action_draw_background},
    {"action_draw_text", 3, F_action_draw_text},
    {"action_draw_text_transformed", 6, F_action_draw_text_transformed},
    {"action_draw_rectangle", 5, F_action_draw_rectangle},
    {"action_draw_gradient_hor", 6, F_action_draw_gradient_hor},
    {"action_draw_gradient_vert", 6, F_action_draw_gradient_vert},
    {"action_draw_ellipse", 5, F_action_draw_ellipse},
    {"action_draw_ellipse_gradient", 6, F_action_draw_ellipse_gradient},
    {"action_draw_line", 4, F_action_draw_line},
    {"action_draw_arrow", 5, F_action_draw_arrow},
    {"action_draw_variable", 3, F_action_draw_variable},
    {"action_draw_score", 3, F_action_draw_score},
    {"action_draw_life", 3, F_action_draw_life},
    {"action_draw_life_images", 3, F_action_draw_life_images},
    {"action_draw_health", 6, F_action_draw_health},
    {"action_draw_font", 1, F_action_draw_font},
    {"action_draw_font_old", 1, F_action_draw_font},  // the older form, same argument
    {"action_color", 1, F_action_color},
    // The older forms: one drawing colour serves filling and lines.
    {"action_fill_color", 1, F_action_color},
    {"action_line_color", 1, F_action_color},
    {"action_font", 2, F_action_font},
    {"action_fullscreen", 1, F_action_fullscreen},
    {"action_snapshot", 1, F_action_snapshot},
};

}  // namespace

// Makes every row of kDrawActionRows callable from scripts, each bound to this runtime.
void RegisterDrawActionFunctions(ScriptState& state, CRuntime& runtime) {
  RegisterFunctions(state, kDrawActionRows, &runtime);
}

}  // namespace bk
