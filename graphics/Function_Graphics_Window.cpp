// The drawing functions for the display (desktop size, colour depth, refresh rate, mode
// changes, the mouse on the desktop), the game window (flags, caption, cursor, colour,
// geometry, the drawing region and its scale, the mouse in the window and in the views).
// Without a display the getters give 0 (or an empty caption) and the setters do nothing.
#include "graphics/Function_Graphics.h"
#include "graphics/Function_Graphics_Args.h"
#include "platform/Platform_Window.h"
#include "script/Code_Function.h"

namespace bk {

namespace {

using namespace drawing_args;

// Null when there is no graphics object or it holds no display; every display function then does
// nothing.
CGraphicsDisplay* Display(const RFunctionCall& c) {
  CGraphics* g = Graphics(c);
  return g ? g->display.get() : nullptr;
}
// The window is a member of the graphics object, so this is non-null whenever a graphics object
// exists.
CGraphicsWindow* Window(const RFunctionCall& c) {
  CGraphics* g = Graphics(c);
  return g ? &g->window : nullptr;
}
// The platform window is used only for the mouse position on the desktop.
IWindow* Platform(const RFunctionCall& c) {
  CGraphics* g = Graphics(c);
  return g ? g->platform_window() : nullptr;
}

// ---- the display

void F_display_get_width(const RFunctionCall& c, RValue& r) {
  // Without a display the result stays as the caller gave it.
  if (auto* d = Display(c)) r.SetReal(d->screen_width());
}
void F_display_get_height(const RFunctionCall& c, RValue& r) {
  if (auto* d = Display(c)) r.SetReal(d->screen_height());
}
void F_display_get_colordepth(const RFunctionCall& c, RValue& r) {
  if (auto* d = Display(c)) r.SetReal(d->color_depth());
}
void F_display_get_frequency(const RFunctionCall& c, RValue& r) {
  if (auto* d = Display(c)) r.SetReal(d->frequency());
}
// A mode change: -1 leaves a property as it is; 1 when the display took the mode.
void SetMode(const RFunctionCall& c, RValue& r, int w, int h, int frequency, int depth) {
  if (auto* d = Display(c)) r.SetBool(d->set_mode(w, h, frequency, depth));
}
void F_display_set_size(const RFunctionCall& c, RValue& r) {
  // Only the size changes; for example, display_set_size(800, 600) calls set_mode(800, 600, -1,
  // -1).
  SetMode(c, r, Int(c, 0), Int(c, 1), -1, -1);
}
void F_display_set_colordepth(const RFunctionCall& c, RValue& r) {
  SetMode(c, r, -1, -1, -1, Int(c, 0));
}
void F_display_set_frequency(const RFunctionCall& c, RValue& r) {
  SetMode(c, r, -1, -1, Int(c, 0), -1);
}
void F_display_set_all(const RFunctionCall& c, RValue& r) {
  SetMode(c, r, Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3));
}
// This takes the same four arguments, in the same order, as display_set_all but passes them to
// test_mode.
void F_display_test_all(const RFunctionCall& c, RValue& r) {
  if (auto* d = Display(c)) r.SetBool(d->test_mode(Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3)));
}
void F_display_reset(const RFunctionCall& c, RValue&) {
  if (auto* d = Display(c)) d->reset_mode();
}
// Each getter asks for both coordinates and keeps one. So x and y read by two separate calls can
// come from different moments.
void F_display_mouse_get_x(const RFunctionCall& c, RValue& r) {
  if (IWindow* w = Platform(c)) {
    int x = 0, y = 0;
    w->global_mouse(x, y);
    r.SetReal(x);
  }
}
void F_display_mouse_get_y(const RFunctionCall& c, RValue& r) {
  if (IWindow* w = Platform(c)) {
    int x = 0, y = 0;
    w->global_mouse(x, y);
    r.SetReal(y);
  }
}
void F_display_mouse_set(const RFunctionCall& c, RValue&) {
  if (IWindow* w = Platform(c)) w->set_global_mouse(Int(c, 0), Int(c, 1));
}

// ---- the window's flags, caption, cursor and colour

#define WINDOW_FLAG(name, setter, getter)                       \
  void F_window_set_##name(const RFunctionCall& c, RValue&) {   \
    if (auto* w = Window(c)) w->setter(Bool(c, 0));             \
  }                                                             \
  void F_window_get_##name(const RFunctionCall& c, RValue& r) { \
    if (auto* w = Window(c)) r.SetBool(w->getter());            \
  }
// Each line expands to a setter that passes argument 0 as a bool and a getter that returns the
// window's flag. For example, this line gives F_window_set_visible calling set_visible and
// F_window_get_visible calling visible().
WINDOW_FLAG(visible, set_visible, visible)
WINDOW_FLAG(fullscreen, set_fullscreen, fullscreen)
WINDOW_FLAG(showborder, set_show_border, show_border)
WINDOW_FLAG(showicons, set_show_icons, show_icons)
WINDOW_FLAG(stayontop, set_stay_on_top, stay_on_top)
WINDOW_FLAG(sizeable, set_sizeable, sizeable)
#undef WINDOW_FLAG

void F_window_set_caption(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_caption(Text(c, 0));
}
void F_window_get_caption(const RFunctionCall& c, RValue& r) {
  // The result is set to an empty string first, so a missing window still returns a string.
  r = RValue(std::string());
  if (auto* w = Window(c)) r = RValue(w->caption());
}
void F_window_set_cursor(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_cursor(Int(c, 0));
}
void F_window_get_cursor(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->cursor());
}
void F_window_set_color(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_color(Int(c, 0));
}
void F_window_get_color(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->color());
}

// ---- geometry and the drawing region

void F_window_set_position(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_position(Int(c, 0), Int(c, 1));
}
void F_window_set_size(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_size(Int(c, 0), Int(c, 1));
}
void F_window_set_rectangle(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_rectangle(Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3));
}
// The rows also register window_default with this same handler.
void F_window_center(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->center();
}
void F_window_get_x(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->x());
}
void F_window_get_y(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->y());
}
void F_window_get_width(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->width());
}
void F_window_get_height(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->height());
}
// The third argument is passed as a bool along with the width and height.
void F_window_set_region_size(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_region_size(Int(c, 0), Int(c, 1), Bool(c, 2));
}
void F_window_get_region_width(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->region_width());
}
void F_window_get_region_height(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->region_height());
}
void F_window_set_region_scale(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_region_scale(Real(c, 0), Bool(c, 1));
}
void F_window_get_region_scale(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) r.SetReal(w->region_scale());
}

// ---- the mouse in the window, through one view, and through all views

void F_window_mouse_get_x(const RFunctionCall& c, RValue& r) {
  // The mouse is read in window client coordinates; like the display getters, x and y come from
  // separate queries.
  if (auto* w = Window(c)) {
    int x = 0, y = 0;
    w->client_mouse(x, y);
    r.SetReal(x);
  }
}
void F_window_mouse_get_y(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) {
    int x = 0, y = 0;
    w->client_mouse(x, y);
    r.SetReal(y);
  }
}
void F_window_mouse_set(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_client_mouse(Int(c, 0), Int(c, 1));
}
// Argument 0 picks the view whose coordinates the mouse is reported in.
void F_window_view_mouse_get_x(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) {
    int x = 0, y = 0;
    w->view_mouse(Int(c, 0), x, y);
    r.SetReal(x);
  }
}
void F_window_view_mouse_get_y(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) {
    int x = 0, y = 0;
    w->view_mouse(Int(c, 0), x, y);
    r.SetReal(y);
  }
}
// Unlike the client-coordinate setter, the view setter takes real coordinates.
void F_window_view_mouse_set(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_view_mouse(Int(c, 0), Real(c, 1), Real(c, 2));
}
// Reads the mouse in room coordinates through all views at once, with no view argument.
void F_window_views_mouse_get_x(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) {
    int x = 0, y = 0;
    w->room_mouse(x, y);
    r.SetReal(x);
  }
}
void F_window_views_mouse_get_y(const RFunctionCall& c, RValue& r) {
  if (auto* w = Window(c)) {
    int x = 0, y = 0;
    w->room_mouse(x, y);
    r.SetReal(y);
  }
}
void F_window_views_mouse_set(const RFunctionCall& c, RValue&) {
  if (auto* w = Window(c)) w->set_room_mouse(Real(c, 0), Real(c, 1));
}

// window_center and window_default share one handler, so both behave the same.
constexpr RFunctionRow kWindowRows[] = {
    {"display_get_width", 0, F_display_get_width},
    {"display_get_height", 0, F_display_get_height},
    {"display_get_colordepth", 0, F_display_get_colordepth},
    {"display_get_frequency", 0, F_display_get_frequency},
    {"display_set_size", 2, F_display_set_size},
    {"display_set_colordepth", 1, F_display_set_colordepth},
    {"display_set_frequency", 1, F_display_set_frequency},
    {"display_set_all", 4, F_display_set_all},
    {"display_test_all", 4, F_display_test_all},
    {"display_reset", 0, F_display_reset},
    {"display_mouse_get_x", 0, F_display_mouse_get_x},
    {"display_mouse_get_y", 0, F_display_mouse_get_y},
    {"display_mouse_set", 2, F_display_mouse_set},
    {"window_set_visible", 1, F_window_set_visible},
    {"window_get_visible", 0, F_window_get_visible},
    {"window_set_fullscreen", 1, F_window_set_fullscreen},
    {"window_get_fullscreen", 0, F_window_get_fullscreen},
    {"window_set_showborder", 1, F_window_set_showborder},
    {"window_get_showborder", 0, F_window_get_showborder},
    {"window_set_showicons", 1, F_window_set_showicons},
    {"window_get_showicons", 0, F_window_get_showicons},
    {"window_set_stayontop", 1, F_window_set_stayontop},
    {"window_get_stayontop", 0, F_window_get_stayontop},
    {"window_set_sizeable", 1, F_window_set_sizeable},
    {"window_get_sizeable", 0, F_window_get_sizeable},
    {"window_set_caption", 1, F_window_set_caption},
    {"window_get_caption", 0, F_window_get_caption},
    {"window_set_cursor", 1, F_window_set_cursor},
    {"window_get_cursor", 0, F_window_get_cursor},
    {"window_set_color", 1, F_window_set_color},
    {"window_get_color", 0, F_window_get_color},
    {"window_set_position", 2, F_window_set_position},
    {"window_set_size", 2, F_window_set_size},
    {"window_set_rectangle", 4, F_window_set_rectangle},
    {"window_center", 0, F_window_center},
    {"window_default", 0, F_window_center},
    {"window_get_x", 0, F_window_get_x},
    {"window_get_y", 0, F_window_get_y},
    {"window_get_width", 0, F_window_get_width},
    {"window_get_height", 0, F_window_get_height},
    {"window_set_region_size", 3, F_window_set_region_size},
    {"window_get_region_width", 0, F_window_get_region_width},
    {"window_get_region_height", 0, F_window_get_region_height},
    {"window_set_region_scale", 2, F_window_set_region_scale},
    {"window_get_region_scale", 0, F_window_get_region_scale},
    {"window_mouse_get_x", 0, F_window_mouse_get_x},
    {"window_mouse_get_y", 0, F_window_mouse_get_y},
    {"window_mouse_set", 2, F_window_mouse_set},
    {"window_view_mouse_get_x", 1, F_window_view_mouse_get_x},
    {"window_view_mouse_get_y", 1, F_window_view_mouse_get_y},
    {"window_view_mouse_set", 3, F_window_view_mouse_set},
    {"window_views_mouse_get_x", 0, F_window_views_mouse_get_x},
    {"window_views_mouse_get_y", 0, F_window_views_mouse_get_y},
    {"window_views_mouse_set", 2, F_window_views_mouse_set},
};

}  // namespace

// The address of draw becomes the data of every call, which State() casts back; it must outlive
// these registrations.
void RegisterGraphicsWindowFunctions(ScriptState& state, RDrawState& draw) {
  RegisterFunctions(state, kWindowRows, &draw);
}

}  // namespace bk
