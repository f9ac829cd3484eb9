// The played game's window and drawing on the platform's device.
#include "runtime/Run_Device.h"

#include <cmath>
#include <fstream>
#include <map>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Video.h"

namespace bk {

namespace {

class CGLDisplayDevice final : public CDisplayDevice {
 public:
  CGLDisplayDevice(std::unique_ptr<CVideoPlatform> video, const RLook& look)
      : video_(std::move(video)), window_(video_->window.get()) {
    window_.set_color(look.window_color);
    window_.set_caption(look.caption);
    window_.set_cursor(look.show_cursor ? kCursorDefault : kCursorNone);
    device_.init_device(video_->device.get(), &window_, room_w_, room_h_, look.vsync);
    textures_ = std::make_unique<CTextureTable>(device_);
  }
  ~CGLDisplayDevice() override {
    textures_.reset();
    device_.release_device();
  }

  IClock& Clock() override { return *video_->clock; }
  void SetInputHandlers(RInputHandlers handlers) override {
    video_->window->set_input_handlers(std::move(handlers));
  }
  void PumpEvents() override { video_->window->pump_events(); }
  void SetRoomSize(int w, int h, bool show) override {
    room_w_ = w > 0 ? w : 1;
    room_h_ = h > 0 ? h : 1;
    window_.set_region_size(room_w_, room_h_, true);
    device_.set_backbuffer_size(room_w_, room_h_);
    if (show) window_.set_visible(true);
  }
  void SetCaption(const std::string& caption) override {
    if (caption != window_.caption()) window_.set_caption(caption);
  }
  std::string Caption() const override { return window_.caption(); }
  void BeginFrame(int color, bool clear) override {
    device_.begin_scene();
    device_.set_viewport(0, 0, room_w_, room_h_);
    device_.set_view_projection(0, 0, room_w_, room_h_, 0);
    if (clear) device_.clear(color);
  }
  void DrawImage(int key, const std::vector<TBitmap32>& images, int xorigin, int yorigin,
                 int subimage, double x, double y, double xscale, double yscale, double angle,
                 int blend, double alpha) override {
    if (images.empty()) return;
    auto it = textures_by_key_.find(key);
    if (it == textures_by_key_.end()) {
      std::vector<int> ids;
      for (const TBitmap32& image : images) ids.push_back(textures_->texture_from_bitmap(image));
      it = textures_by_key_.emplace(key, std::move(ids)).first;
    }
    RImageStrip strip{it->second, images[0].width, images[0].height, xorigin, yorigin};
    draw_image_ext(*textures_, strip, subimage, x, y, xscale, yscale, angle, blend, alpha);
  }
  void EndFrame() override { video_->device->flush(); }
  void Present() override { device_.present(); }
  bool SaveScreenshot(const std::string& path) override {
    auto image = device_.capture_screen(0, 0, room_w_, room_h_);
    if (!image) return false;
    std::vector<uint8_t> png = encode_png(image->width, image->height, image->pixels.data());
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
  }
  void ToggleFullscreen() override { window_.set_fullscreen(!window_.fullscreen()); }
  void ClientToRoom(int cx, int cy, double& rx, double& ry) override {
    int x = cx, y = cy;
    client_to_region(cx, cy, window_.width(), window_.height(), room_w_, room_h_,
                     window_.region_scale(), x, y);
    int ox = x, oy = y;
    region_to_room_any(window_.mouse_regions(), x, y, ox, oy);
    rx = ox;
    ry = oy;
  }

 private:
  std::unique_ptr<CVideoPlatform> video_;
  CGraphicsWindow window_;
  CGraphicsDevice device_;
  std::unique_ptr<CTextureTable> textures_;
  std::map<int, std::vector<int>> textures_by_key_;
  int room_w_ = 640, room_h_ = 480;
};

}  // namespace

std::unique_ptr<CDisplayDevice> CDisplayDevice::Open(const RLook& look, std::string& error) {
  RPlatformOptions options;
  options.headless = look.headless;
  options.caption = look.caption;
  auto video = open_video_platform(options, error);
  if (!video) return nullptr;
  return std::make_unique<CGLDisplayDevice>(std::move(video), look);
}

}  // namespace bk
