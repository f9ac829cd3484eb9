/*
 * Keeps a mirror of the game's render states, the world, view and projection matrices, the
 * viewport and the size of the used back buffer, and forwards each change to the bound IDevice.
 * Each state setter edits the mirror and calls apply_render_states, which converts the whole
 * mirror with device_states_from and sends it at once. That is why reset_device can restore
 * everything after the device loses its state. init_device must be called first; until then, and
 * after release_device, the setters only update the mirror. Frames go from the used part of the
 * back buffer to the window's image rectangle, and the same part can be read back as a bitmap.
 */
#include "graphics/Graphics_D3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_Bitmap_Ops.h"
#include "graphics/Graphics_Window.h"

namespace bk {

// Red and blue swap places and the alpha becomes the top byte: color 0x123456 with alpha 1 gives
// 0xFF563412. A negative or NaN alpha gives 0, and anything above 1 gives 255.
uint32_t color_to_argb(int color, double alpha) {
  const double a = alpha * 255;
  const uint32_t a8 = a < 0 || std::isnan(a) ? 0u : uint32_t(round_even(std::min(255.0, a)));
  const uint32_t c = uint32_t(color);
  return a8 << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Converts the whole mirror into one device state block; apply_render_states sends it after every
// change and after a reset.
RDeviceStates device_states_from(const RRenderStates& s) {
  RDeviceStates d;
  d.alpha_blend = s.alpha_blend;
  d.blend_src = s.blend_src;
  d.blend_dest = s.blend_dest;
  d.linear_filter = s.interpolation;
  d.color_modulate = s.color_modulate;
  d.texture_repeat = s.texture_repeat;
  // The depth test and the alpha test both need hidden and 3-D mode together; hidden alone in 2-D
  // mode changes nothing.
  d.depth_test = s.hidden && s.mode_3d;
  d.alpha_test = s.hidden && s.mode_3d;
  d.cull_ccw = s.culling;
  d.lighting = s.lighting;
  d.gouraud = s.shading;
  d.fog = s.fog;
  d.fog_color = color_to_argb(s.fog_color, 1.0);
  d.fog_start = s.fog_start;
  d.fog_end = s.fog_end;
  // The device ambient keeps only the colour bytes; its alpha byte is cleared.
  d.ambient = color_to_argb(s.ambient, 1.0) & 0xFFFFFFu;
  // std::map visits indices in ascending order, so the enabled lights with the lowest indices fill
  // the kMaxDeviceLights slots and any beyond are dropped.
  for (const auto& [index, setting] : s.lights) {
    if (!setting.enabled) continue;
    if (d.light_count == kMaxDeviceLights) break;
    d.lights[d.light_count++] = setting.light;
  }
  return d;
}

// The camera sits 16000 units in front of the view centre, and its up vector turns with the angle:
// 0 gives (0, 1, 0), 90 gives (-1, 0, 0). The negative height makes y grow downwards. Near 1 and
// far 32000 from z = -16000 keep z from -15999 to 16000 visible, the range set_depth clamps to.
void view_projection_2d(double x, double y, double w, double h, double angle, RMatrix& view,
                        RMatrix& projection) {
  const double a = angle * std::numbers::pi / 180;
  const double cx = x + w / 2, cy = y + h / 2;
  view = matrix_look_at_lh({cx, cy, -16000}, {cx, cy, 0}, {std::sin(-a), std::cos(-a), 0});
  projection = matrix_ortho_lh(w, -h, 1, 32000);
}

// The camera is w in front of the plane z = 0, and the near plane at distance 1 is 1 by h/w.
// Scaled out to distance w, that plane becomes w by h, the same area the flat camera shows. A zero
// width is treated as 1 to avoid dividing by zero.
void view_projection_perspective(double x, double y, double w, double h, double angle,
                                 RMatrix& view, RMatrix& projection) {
  const double a = angle * std::numbers::pi / 180;
  const double cx = x + w / 2, cy = y + h / 2;
  view = matrix_look_at_lh({cx, cy, -w}, {cx, cy, 0}, {std::sin(-a), std::cos(-a), 0});
  // The negative height keeps y growing downwards on the screen, as the flat camera shows
  // the room; a positive one would show the room upside down.
  projection = matrix_perspective_lh(1, -h / (w != 0 ? w : 1), 1, 32000);
}

// The used size can't exceed the device's real back buffer. The whole buffer is cleared to opaque
// black with a full viewport before the viewport narrows to the used area. A null device returns
// false and leaves the previous binding alone.
bool CGraphicsDevice::init_device(IDevice* device, CGraphicsWindow* window, int w, int h,
                                  bool synchronization) {
  if (!device) return false;
  device_ = device;
  window_ = window;
  synchronization_ = synchronization;
  backbuffer_w_ = std::min(w, device->backbuffer_width());
  backbuffer_h_ = std::min(h, device->backbuffer_height());
  device_->set_render_target(0);
  set_viewport(0, 0, device->backbuffer_width(), device->backbuffer_height());
  device_->clear(0xFF000000u, true, true);
  set_viewport(0, 0, backbuffer_w_, backbuffer_h_);
  world_ = RMatrix::identity();
  set_view_projection(0, 0, backbuffer_w_, backbuffer_h_, 0);
  apply_render_states();
  return true;
}

// Device-only surfaces are released through the callback before the reset. A failed reset returns
// false without restoring anything. After a successful one the used size can only stay or shrink,
// and the transforms and the whole state mirror are sent again because the device has lost them.
bool CGraphicsDevice::reset_device() {
  if (!device_) return false;
  if (on_release_render_targets) on_release_render_targets();
  if (!device_->reset()) return false;
  backbuffer_w_ = std::min(backbuffer_w_, device_->backbuffer_width());
  backbuffer_h_ = std::min(backbuffer_h_, device_->backbuffer_height());
  set_viewport(0, 0, device_->backbuffer_width(), device_->backbuffer_height());
  device_->clear(0xFF000000u, true, true);
  set_viewport(0, 0, backbuffer_w_, backbuffer_h_);
  device_->set_transforms(world_, view_, projection_);
  apply_render_states();
  return true;
}

// The callback runs only if a device was bound; the mirror and the window stay for a later
// init_device.
void CGraphicsDevice::release_device() {
  if (device_ && on_release_render_targets) on_release_render_targets();
  device_ = nullptr;
  in_scene_ = false;
}

void CGraphicsDevice::begin_scene() {
  in_scene_ = true;
}

void CGraphicsDevice::end_scene_and_present() {
  in_scene_ = false;
  present();
}

// The source is the used back-buffer area; with a window, the destination is its image rectangle
// and its colour is passed as the border. If presenting fails, the device is reset, and the result
// of that reset is not checked.
void CGraphicsDevice::present() {
  if (!device_) return;
  RScreenRect dest{0, 0, backbuffer_w_, backbuffer_h_};
  int border = 0;
  if (window_) {
    dest = window_->image_rect();
    border = window_->color();
  }
  if (!device_->present({0, 0, backbuffer_w_, backbuffer_h_}, dest, uint32_t(border),
                        synchronization_))
    reset_device();
}

// The depth buffer is cleared along with the colour only in 3-D mode.
void CGraphicsDevice::clear_alpha(int color, double alpha) {
  if (!device_) return;
  device_->clear(color_to_argb(color, alpha), true, states_.mode_3d);
}

void CGraphicsDevice::clear_depth() {
  if (device_) device_->clear(0, false, true);
}

// Stored even without a device, so the viewport getter and a later device both see it.
void CGraphicsDevice::set_viewport(int x, int y, int w, int h) {
  viewport_ = {x, y, w, h};
  if (device_) device_->set_viewport(viewport_);
}

// Perspective is used only when 3-D mode and the 3-D projection are both on. Changing either flag
// has no effect until this is called again.
void CGraphicsDevice::set_view_projection(double x, double y, double w, double h, double angle) {
  view_area_ = {x, y, w, h, angle};
  if (states_.mode_3d && states_.use_projection_3d) {
    view_projection_perspective(x, y, w, h, angle, view_, projection_);
  } else {
    view_projection_2d(x, y, w, h, angle, view_, projection_);
  }
  if (device_) device_->set_transforms(world_, view_, projection_);
}

void CGraphicsDevice::set_world(const RMatrix& world) {
  world_ = world;
  if (device_) device_->set_transforms(world_, view_, projection_);
}

void CGraphicsDevice::set_transforms(const RMatrix& world, const RMatrix& view,
                                     const RMatrix& projection) {
  world_ = world;
  view_ = view;
  projection_ = projection;
  if (device_) device_->set_transforms(world_, view_, projection_);
}

// When a device is bound, the size is clamped to its back buffer. An unchanged size does nothing.
// Any other size resets the viewport and the camera to the whole used area at angle 0.
void CGraphicsDevice::set_backbuffer_size(int w, int h) {
  if (device_) {
    w = std::min(w, device_->backbuffer_width());
    h = std::min(h, device_->backbuffer_height());
  }
  if (w == backbuffer_w_ && h == backbuffer_h_) return;
  backbuffer_w_ = w;
  backbuffer_h_ = h;
  set_viewport(0, 0, w, h);
  set_view_projection(0, 0, w, h, 0);
}

void CGraphicsDevice::apply_render_states() {
  states_.alpha_blend = true;
  if (device_) device_->set_states(device_states_from(states_));
}

void CGraphicsDevice::set_alpha_blend(bool on) {
  states_.alpha_blend = on;
  apply_render_states();
}
void CGraphicsDevice::set_hidden(bool on) {
  states_.hidden = on;
  apply_render_states();
}
void CGraphicsDevice::set_lighting(bool on) {
  states_.lighting = on;
  apply_render_states();
}
void CGraphicsDevice::set_shading(bool on) {
  states_.shading = on;
  apply_render_states();
}
void CGraphicsDevice::set_fog(bool on, int color, double start, double end) {
  states_.fog = on;
  states_.fog_color = color;
  states_.fog_start = float(start);
  states_.fog_end = float(end);
  apply_render_states();
}
void CGraphicsDevice::set_culling(bool on) {
  states_.culling = on;
  apply_render_states();
}
void CGraphicsDevice::set_interpolation(bool on) {
  states_.interpolation = on;
  apply_render_states();
}
void CGraphicsDevice::set_color_modulate(bool on) {
  states_.color_modulate = on;
  apply_render_states();
}
void CGraphicsDevice::set_texture_repeat(bool on) {
  states_.texture_repeat = on;
  apply_render_states();
}
// Leaving 3-D mode also zeroes the drawing depth, matching set_depth's rule for 2-D mode.
void CGraphicsDevice::set_mode_3d(bool on) {
  states_.mode_3d = on;
  if (!on) depth_ = 0;
  apply_render_states();
}
// Not sent to the device; set_view_projection reads it the next time it runs.
void CGraphicsDevice::set_use_projection_3d(bool on) {
  states_.use_projection_3d = on;
}

// A new index is stored disabled, and an existing one keeps its enabled flag.
void CGraphicsDevice::define_light(int index, const RDeviceLight& light) {
  if (index < 0) return;
  states_.lights[index].light = light;
  apply_render_states();
}

void CGraphicsDevice::enable_light(int index, bool on) {
  if (index < 0) return;
  // try_emplace leaves an already-defined light untouched. Only a new entry gets the white light
  // with z = 1 as its default.
  auto [it, added] = states_.lights.try_emplace(index);
  if (added) {
    it->second.light.r = it->second.light.g = it->second.light.b = 1;
    it->second.light.z = 1;
  }
  it->second.enabled = on;
  apply_render_states();
}

void CGraphicsDevice::set_ambient(int color) {
  states_.ambient = color;
  apply_render_states();
}

// Kinds 1 to 3 choose special blend pairs. Any other value, 0 included, gives ordinary alpha
// blending.
void CGraphicsDevice::set_blend_mode(int kind) {
  switch (kind) {
    case 1:
      set_blend_mode_ext(kBlendSrcAlpha, kBlendOne);
      break;
    case 2:
      set_blend_mode_ext(kBlendSrcAlpha, kBlendInvSrcColor);
      break;
    case 3:
      set_blend_mode_ext(kBlendZero, kBlendInvSrcColor);
      break;
    default:
      set_blend_mode_ext(kBlendSrcAlpha, kBlendInvSrcAlpha);
      break;
  }
}

void CGraphicsDevice::set_blend_mode_ext(int src, int dest) {
  states_.blend_src = src;
  states_.blend_dest = dest;
  apply_render_states();
}

// In 3-D mode, a depth of 20000 becomes 16000 and -20000 becomes -16000.
void CGraphicsDevice::set_depth(double depth) {
  depth_ = states_.mode_3d ? std::clamp(depth, -16000.0, 16000.0) : 0.0;
}

// The rectangle is cut to the used back buffer: with a width of 640, x = 600 and w = 100 give w =
// 40. It is read from render target 0.
std::optional<TBitmap32> CGraphicsDevice::capture_screen(int x, int y, int w, int h) {
  if (!device_) return std::nullopt;
  x = std::max(0, x);
  y = std::max(0, y);
  w = std::min(w, backbuffer_w_ - x);
  h = std::min(h, backbuffer_h_ - y);
  if (w < 1 || h < 1) return std::nullopt;
  TBitmap32 bitmap(w, h);
  if (!device_->read_pixels(0, {x, y, w, h}, bitmap.pixels.data())) return std::nullopt;
  return bitmap;
}

std::vector<uint8_t> CGraphicsDevice::screen_file(int x, int y, int w, int h, bool png) {
  auto image = capture_screen(x, y, w, h);
  if (!image) return {};
  // The back buffer's alpha bytes are overwritten so the saved image is fully opaque.
  make_opaque(*image);
  return png ? EncodePngFile(*image) : EncodeBitmapFile(*image);
}

int CGraphicsDevice::get_pixel(int x, int y) {
  auto pixel = capture_screen(x, y, 1, 1);
  if (!pixel) return 0;
  const uint32_t p = pixel->pixels[0];
  // Turns 0xAARRGGBB back into the game's 0xBBGGRR and drops the alpha: 0xFF563412 gives 0x123456.
  // An unreadable pixel gives 0, the same as black.
  return int((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
}

}  // namespace bk
