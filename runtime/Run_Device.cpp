// The played game's window and drawing on the platform's device.
#include "runtime/Run_Device.h"

#include <cmath>
#include <fstream>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Video.h"

namespace bk {

namespace {

// Owns the graphics state that Open made and forwards each call to its window, device or platform
// window; the destructor closes that state before the unique pointer frees it.
class CGLDisplayDevice final : public CDisplayDevice {
 public:
  explicit CGLDisplayDevice(std::unique_ptr<CGraphics> graphics) : g_(std::move(graphics)) {}
  ~CGLDisplayDevice() override { g_->close(); }

  IClock& Clock() override { return *g_->clock(); }
  CGraphics& Graphics() override { return *g_; }
  void SetInputHandlers(RInputHandlers handlers) override {
    g_->platform_window()->set_input_handlers(std::move(handlers));
  }
  void PumpEvents() override { g_->platform_window()->pump_events(); }
  // The width and height are ignored: the window is only made visible when `show` is true and is
  // never hidden here.
  void SetRoomSize(int /*w*/, int /*h*/, bool show) override {
    if (show) g_->window.set_visible(true);
  }
  // The caption is only set when it differs, so a caption passed again each frame leaves the
  // window alone.
  void SetCaption(const std::string& caption) override {
    if (caption != g_->window.caption()) g_->window.set_caption(caption);
  }
  std::string Caption() const override { return g_->window.caption(); }
  void Present() override { g_->device.present(); }
  // Captures the whole back buffer from its top-left corner and writes it as PNG bytes; false when
  // the capture gives nothing, the encoding is empty, or the file stream fails on opening or
  // writing.
  bool SaveScreenshot(const std::string& path) override {
    auto image = g_->device.capture_screen(0, 0, g_->device.backbuffer_width(),
                                           g_->device.backbuffer_height());
    if (!image) return false;
    std::vector<uint8_t> png = encode_png(image->width, image->height, image->pixels.data());
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
  }
  void ToggleFullscreen() override { g_->window.set_fullscreen(!g_->window.fullscreen()); }
  // Two stages: the client point becomes a region point by the window size, region size and scale,
  // then a room point through the mouse-region table. Each output starts as its input, so a stage
  // that does not write it passes the point on unchanged.
  void ClientToRoom(int cx, int cy, double& rx, double& ry) override {
    int x = cx, y = cy;
    client_to_region(cx, cy, g_->window.width(), g_->window.height(), g_->window.region_width(),
                     g_->window.region_height(), g_->window.region_scale(), x, y);
    int ox = x, oy = y;
    region_to_room_any(g_->window.mouse_regions(), x, y, ox, oy);
    rx = ox;
    ry = oy;
  }

 private:
  std::unique_ptr<CGraphics> g_;
};

}  // namespace

// Opening the platform (headless or not, with the caption) comes before starting the display with
// the look's settings; either failing returns null with `error` as that call left it.
std::unique_ptr<CDisplayDevice> CDisplayDevice::Open(const RLook& look, std::string& error) {
  RPlatformOptions options;
  options.headless = look.headless;
  options.caption = look.caption;
  auto graphics = std::make_unique<CGraphics>();
  if (!graphics->open(options, error)) return nullptr;
  RDisplaySettings settings;
  settings.fullscreen = look.fullscreen;
  settings.interpolate = look.interpolate;
  settings.no_border = look.no_border;
  settings.no_buttons = look.no_buttons;
  settings.sizeable = look.sizeable;
  settings.stay_on_top = look.stay_on_top;
  settings.scaling = look.scaling;
  settings.window_color = look.window_color;
  settings.vsync = look.vsync;
  if (!graphics->start_display(settings, error)) return nullptr;
  graphics->window.set_caption(look.caption);
  // The cursor is hidden from the start when the look says not to show it.
  graphics->window.set_cursor(look.show_cursor ? kCursorDefault : kCursorNone);
  return std::make_unique<CGLDisplayDevice>(std::move(graphics));
}

}  // namespace bk
