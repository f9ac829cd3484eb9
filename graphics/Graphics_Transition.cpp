/*
 * Draws and plays transitions between two room pictures. prepare_transition creates two
 * backbuffer-sized surfaces: the old one becomes the target while draw_frame runs, then the new
 * one becomes the target for the caller's next frame. play_transition returns drawing to the
 * screen and, for each fraction from 0 to 1, draws a built-in kind with draw_transition or a user
 * kind through run_user, waits for a refresh boundary and presents. drop frees both surfaces,
 * resetting the target first if it is one of them; prepare and play both call it, so at most one
 * pair exists.
 */
#include "graphics/Graphics_Transition.h"

#include <algorithm>
#include <cmath>

#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Main.h"

namespace bk {

namespace {

// A white tint passed to the image drawing functions.
constexpr int kWhite = 0xFFFFFF;

// A part (left, top, w, h) of a surface drawn at (x, y).
void draw_part(CGraphics& g, int surface, double left, double top, double w, double h, double x,
               double y) {
  // Parts with zero or negative size are skipped, so the wipes draw nothing of the new picture at
  // t = 0.
  if (w <= 0 || h <= 0) return;
  draw_image_part(*g.textures, g.surfaces->strip(surface), 0, left, top, w, h, x, y);
}

void draw_whole(CGraphics& g, int surface, double x, double y, double alpha = 1) {
  const RImageStrip strip = g.surfaces->strip(surface);
  draw_image_stretched(*g.textures, strip, 0, x, y, strip.width, strip.height, kWhite, alpha);
}

// Interlaced: 2 × steps bands across the screen, each uncovered from one of its edges.
void draw_bands(CGraphics& g, int kind, int surface, int w, int h, double t, int steps) {
  // With fewer than 1 step there are still 2 bands. Band k spans size·k/bands up to
  // size·(k+1)/bands, computed in 64 bits. For example, 600 rows and 3 steps give 6 bands of 100,
  // and at t = 0.5 each band shows 50.
  const int bands = 2 * std::max(1, steps);
  const bool vertical = kind == 10 || kind == 11;  // columns for left and right
  const int size = vertical ? w : h;
  for (int k = 0; k < bands; ++k) {
    const int a = int(int64_t(size) * k / bands), b = int(int64_t(size) * (k + 1) / bands);
    const int part = round_even((b - a) * t);
    if (part <= 0) continue;
    // Kinds 10 and 12 grow each band from its start (left or top); kinds 11 and 13 grow it from
    // its end.
    const int from = (kind == 10 || kind == 12) ? a : b - part;
    if (vertical)
      draw_part(g, surface, from, 0, part, h, from, 0);
    else
      draw_part(g, surface, 0, from, w, part, 0, from);
  }
}

// Rotating in: the new picture turns about the screen centre while it grows to full size.
void draw_rotating(CGraphics& g, int surface, int w, int h, double t, double direction) {
  if (t <= 0) return;
  // The angle goes from ±360 at t = 0 down to 0, while the scale t grows to 1. rotate_corner
  // receives the screen centre and the scaled picture's top-left offset from it.
  const double angle = direction * (1 - t) * 360;
  const double cx = w / 2.0, cy = h / 2.0;
  double x = 0, y = 0;
  rotate_corner(cx, cy, -cx * t, -cy * t, angle, x, y);
  draw_image_general(*g.textures, g.surfaces->strip(surface), 0, 0, 0, w, h, x, y, t, t, angle,
                     kWhite, kWhite, kWhite, kWhite, 1);
}

}  // namespace

void draw_transition(CGraphics& g, int kind, int old_surface, int new_surface, int w, int h,
                     double t, int steps) {
  if (!g.textures || !g.surfaces || kind <= 0 || kind > kBuiltinTransitions) return;
  t = std::clamp(t, 0.0, 1.0);
  // These are the revealed width and height of the new picture, e.g. w = 640 and t = 0.25 give
  // 160.
  const int tw = round_even(w * t), th = round_even(h * t);
  // Kind 21 goes through black: in the first half the old picture fades out, in the second half
  // the new one fades in. At t = 0.5 the old picture is drawn with alpha 0.
  if (kind == 21) {
    g.device.clear(0x000000);
    if (t > 0.5)
      draw_whole(g, new_surface, 0, 0, 2 * t - 1);
    else
      draw_whole(g, old_surface, 0, 0, 1 - 2 * t);
    return;
  }
  // Kinds 14 to 17 draw the old picture themselves at a moving offset; every other kind draws over
  // the whole old picture.
  if (kind < 14 || kind > 17) draw_whole(g, old_surface, 0, 0);
  switch (kind) {
    case 1:
      // Kinds 1 to 4 uncover the new picture from the left, right, top or bottom, drawing each
      // part at its own place.
      draw_part(g, new_surface, 0, 0, tw, h, 0, 0);
      break;
    case 2:
      draw_part(g, new_surface, w - tw, 0, tw, h, w - tw, 0);
      break;
    case 3:
      draw_part(g, new_surface, 0, 0, w, th, 0, 0);
      break;
    case 4:
      draw_part(g, new_surface, 0, h - th, w, th, 0, h - th);
      break;
    case 5: {
      // Kind 5 grows a rectangle out of the screen centre.
      const int x = round_even((w - w * t) * 0.5), y = round_even((h - h * t) * 0.5);
      draw_part(g, new_surface, x, y, tw, th, x, y);
      break;
    }
    case 6:
      // Kinds 6 to 9 slide the new picture over the old one; at t = 0 it lies a full width or
      // height off screen.
      draw_whole(g, new_surface, tw - w, 0);
      break;
    case 7:
      draw_whole(g, new_surface, w - tw, 0);
      break;
    case 8:
      draw_whole(g, new_surface, 0, th - h);
      break;
    case 9:
      draw_whole(g, new_surface, 0, h - th);
      break;
    case 10:
    case 11:
    case 12:
    case 13:
      draw_bands(g, kind, new_surface, w, h, t, steps);
      break;
    case 14:
      // Kinds 14 to 17 push the old picture out while the new one follows directly behind it: for
      // kind 14, the old one sits at tw and the new one at tw − w.
      draw_whole(g, old_surface, tw, 0);
      draw_whole(g, new_surface, tw - w, 0);
      break;
    case 15:
      draw_whole(g, old_surface, -tw, 0);
      draw_whole(g, new_surface, w - tw, 0);
      break;
    case 16:
      draw_whole(g, old_surface, 0, th);
      draw_whole(g, new_surface, 0, th - h);
      break;
    case 17:
      draw_whole(g, old_surface, 0, -th);
      draw_whole(g, new_surface, 0, h - th);
      break;
    case 18:
      draw_rotating(g, new_surface, w, h, t, 1);
      break;
    case 19:
      draw_rotating(g, new_surface, w, h, t, -1);
      break;
    case 20:
      draw_whole(g, new_surface, 0, 0, t);
      break;
    default:
      break;
  }
}

void wait_vertical_blank(CGraphics& g) {
  IClock* clock = g.clock();
  if (g.headless() || !clock) return;
  int frequency = g.display ? g.display->frequency() : 0;
  // An unknown or zero refresh rate counts as 60 Hz.
  if (frequency < 1) frequency = 60;
  // The next refresh boundary of the display's rate on the frame clock.
  const int64_t period = 1000000 / frequency;
  const int64_t now = clock->time_us();
  clock->sleep_us(period - now % period);
}

bool CTransitions::transition_define(int kind, int32_t code, const std::string& name) {
  if (kind < 1 || kind >= kMaxTransitionKind || code < 0) return false;
  // The table grows to kind + 1000 entries. New entries have code −1, which means undefined.
  if (size_t(kind) >= user_.size()) user_.resize(size_t(kind) + 1000);
  user_[size_t(kind)] = {code, name};
  return true;
}

const RUserTransition* CTransitions::user(int kind) const {
  // Kinds beyond the table, or with a negative code, are not defined.
  if (kind < 1 || size_t(kind) >= user_.size() || user_[size_t(kind)].code < 0) return nullptr;
  return &user_[size_t(kind)];
}

bool CTransitions::transition_exists(int kind) const {
  return (kind >= 1 && kind <= kBuiltinTransitions) || user(kind) != nullptr;
}

void CTransitions::drop(CGraphics* g) {
  if (g && g->surfaces) {
    const int target = g->surfaces->current_target();
    // The target is reset before freeing, so it never refers to a freed surface.
    if (target >= 0 && (target == old_surface_ || target == new_surface_))
      g->surfaces->surface_reset_target();
    g->surfaces->surface_free(old_surface_);
    g->surfaces->surface_free(new_surface_);
  }
  // Both ids become −1, which makes prepared() false.
  old_surface_ = new_surface_ = -1;
}

bool CTransitions::prepare_transition(CGraphics* g, int kind, const RHooks& hooks) {
  // Any earlier prepared transition is dropped first, so its surfaces are freed before new ones
  // are made.
  drop(g);
  kind_ = kind;
  if (!transition_exists(kind) || !g || !g->surfaces || !g->device.ready()) return false;
  const int w = g->device.backbuffer_width(), h = g->device.backbuffer_height();
  old_surface_ = g->surfaces->surface_create(w, h);
  if (old_surface_ < 0 || !g->surfaces->surface_set_target(old_surface_)) {
    drop(g);
    kind_ = -1;
    return false;
  }
  // The target is the old surface here, so this frame becomes the picture of the room being left.
  if (hooks.draw_frame) hooks.draw_frame();
  new_surface_ = g->surfaces->surface_create(w, h);
  // On success the new surface stays the target; the caller's next frame lands in it, and
  // play_transition must come next to return drawing to the screen.
  if (new_surface_ < 0 || !g->surfaces->surface_set_target(new_surface_)) {
    drop(g);
    kind_ = -1;
    return false;
  }
  return true;
}

bool CTransitions::play_transition(CGraphics* g, int steps, const RHooks& hooks) {
  if (!g || !g->surfaces || !prepared()) return false;
  // Drawing returns to the screen so that each transition frame is presented.
  g->surfaces->surface_reset_target();
  steps = std::max(1, steps);
  const int w = g->device.backbuffer_width(), h = g->device.backbuffer_height();
  // The user table is checked first, so a user definition of a number from 1 to 21 takes the place
  // of the built-in kind.
  const RUserTransition* custom = user(kind_);
  // With 4 steps there are 5 frames, at t = 0, 0.25, 0.5, 0.75 and 1.
  for (int step = 0; step <= steps; ++step) {
    const double t = double(step) / steps;
    g->device.begin_scene();
    if (custom) {
      // A failed script reports the error and skips the remaining frames; the surfaces are still
      // dropped below.
      if (hooks.run_user && !hooks.run_user(custom->code, old_surface_, new_surface_, w, h, t)) {
        if (hooks.report_error) hooks.report_error("ERROR in transition function " + custom->name);
        break;
      }
      // The script may have left a surface as the target.
      g->surfaces->surface_reset_target();
    } else if (kind_ >= 0 && kind_ <= kBuiltinTransitions) {
      draw_transition(*g, kind_, old_surface_, new_surface_, w, h, t, steps);
    } else {
      if (hooks.report_error) hooks.report_error("Transition Function does not exist.");
      break;
    }
    wait_vertical_blank(*g);
    g->device.end_scene_and_present();
  }
  drop(g);
  // A new scene is begun so the caller's drawing after the transition goes into an open scene.
  g->device.begin_scene();
  return true;
}

}  // namespace bk
