// The drawing device as the game sees it: the render-state mirror that is re-applied after
// every reset, the blend modes, the 2-D camera that maps room coordinates onto the back
// buffer, viewports, clears, scene bracketing, presentation onto the window's image
// rectangle, and reading the screen back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "graphics/Graphics_Matrix.h"
#include "platform/Platform_Device.h"
#include "support/Support_Bitmap.h"

namespace bk {

class CGraphicsWindow;

// A game colour (0xBBGGRR) with an alpha 0..1 as a device colour 0xAARRGGBB.
uint32_t color_to_argb(int color, double alpha);

// A device light as the game defined it, and whether it shines.
struct RLightSetting {
  RDeviceLight light;
  bool enabled = false;
};

// Game-visible render states.
struct RRenderStates {
  bool alpha_blend = true;
  bool hidden = false;  // depth test (3-D mode only)
  bool lighting = false;
  bool shading = true;  // Gouraud
  bool fog = false;
  int fog_color = 0;
  float fog_start = 0, fog_end = 0;
  bool culling = false;
  bool interpolation = false;
  bool color_modulate = true;
  bool texture_repeat = false;
  int blend_src = kBlendSrcAlpha;
  int blend_dest = kBlendInvSrcAlpha;
  bool mode_3d = false;
  bool use_projection_3d = true;
  int ambient = 0;                      // 0xBBGGRR, added to every light's share
  std::map<int, RLightSetting> lights;  // by light index
};

// The device states that follow from the mirror.
RDeviceStates device_states_from(const RRenderStates& s);

// The 2-D camera for a view of the room: view and projection matrices.
void view_projection_2d(double x, double y, double w, double h, double angle, RMatrix& view,
                        RMatrix& projection);
// The default camera of 3-D mode: the same view seen in perspective from a distance of w in
// front of it, showing the plane z = 0 as the 2-D camera does.
void view_projection_perspective(double x, double y, double w, double h, double angle,
                                 RMatrix& view, RMatrix& projection);

class CGraphicsDevice {
 public:
  CGraphicsDevice() = default;

  // Binds the device and the window whose image rectangle the frames are shown in.
  bool init_device(IDevice* device, CGraphicsWindow* window, int w, int h, bool synchronization);
  bool reset_device();
  void release_device();
  bool ready() const { return device_ != nullptr; }
  IDevice* device() const { return device_; }

  // Called before a reset to free everything that lives only on the device (surfaces).
  std::function<void()> on_release_render_targets;

  void begin_scene();
  void end_scene_and_present();
  void present();
  bool in_scene() const { return in_scene_; }
  void clear(int color) { clear_alpha(color, 1.0); }
  void clear_alpha(int color, double alpha);
  void clear_depth();

  void set_viewport(int x, int y, int w, int h);
  RScreenRect viewport() const { return viewport_; }
  void set_view_projection(double x, double y, double w, double h, double angle);
  // The room rectangle and angle of the last view set with set_view_projection.
  struct RViewArea {
    double x = 0, y = 0, w = 0, h = 0, angle = 0;
  };
  RViewArea view_area() const { return view_area_; }
  void set_world(const RMatrix& world);
  void set_transforms(const RMatrix& world, const RMatrix& view, const RMatrix& projection);
  const RMatrix& world() const { return world_; }
  const RMatrix& view() const { return view_; }
  const RMatrix& projection() const { return projection_; }
  void set_backbuffer_size(int w, int h);
  int backbuffer_width() const { return backbuffer_w_; }
  int backbuffer_height() const { return backbuffer_h_; }

  // Render-state setters; each takes effect at once.
  const RRenderStates& states() const { return states_; }
  void set_alpha_blend(bool on);
  void set_hidden(bool on);
  void set_lighting(bool on);
  void set_shading(bool on);
  void set_fog(bool on, int color, double start, double end);
  void set_culling(bool on);
  void set_interpolation(bool on);
  void set_color_modulate(bool on);
  void set_texture_repeat(bool on);
  void set_mode_3d(bool on);
  void set_use_projection_3d(bool on);
  // Lights by index (negative indices do nothing). Enabling a light that was never defined
  // gives a white directional light shining along +z. At most kMaxDeviceLights shine at
  // once: those of the lowest indices.
  void define_light(int index, const RDeviceLight& light);
  void enable_light(int index, bool on);
  void set_ambient(int color);
  void set_blend_mode(int kind);
  void set_blend_mode_ext(int src, int dest);
  void apply_render_states();

  // The drawing depth of the next primitives: 0 outside 3-D mode, else clamped to ±16000.
  void set_depth(double depth);
  double depth() const { return depth_; }

  void set_synchronization(bool on) { synchronization_ = on; }
  bool synchronization() const { return synchronization_; }
  void set_automatic_draw(bool on) { automatic_draw_ = on; }
  bool automatic_draw() const { return automatic_draw_; }

  // Reads a rectangle of the used back buffer (opaque pixels); nothing for an empty rectangle.
  std::optional<TBitmap32> capture_screen(int x, int y, int w, int h);
  // A rectangle of the screen as a file: PNG with every alpha 255, or else a Windows bitmap.
  // Empty when nothing can be captured.
  std::vector<uint8_t> screen_file(int x, int y, int w, int h, bool png);
  // The game colour of one back-buffer pixel; 0 when it cannot be read.
  int get_pixel(int x, int y);

 private:
  IDevice* device_ = nullptr;
  CGraphicsWindow* window_ = nullptr;
  RRenderStates states_;
  bool synchronization_ = false;
  bool automatic_draw_ = true;
  bool in_scene_ = false;
  int backbuffer_w_ = 0, backbuffer_h_ = 0;
  double depth_ = 0;
  RScreenRect viewport_;
  RViewArea view_area_;
  RMatrix world_ = RMatrix::identity();
  RMatrix view_ = RMatrix::identity();
  RMatrix projection_ = RMatrix::identity();
};

}  // namespace bk
