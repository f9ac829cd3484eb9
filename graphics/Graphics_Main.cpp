/*
 * Opens and closes the platform behind a CGraphics and starts its display from the game settings,
 * turning each failure into a message for the player. open builds the window binding, display,
 * texture table and surface table on the video platform. close takes them down in reverse order,
 * surfaces before the textures they draw into, and releases the device before the platform goes
 * away.
 */
#include "graphics/Graphics_Main.h"

#include <algorithm>
#include <cstdio>

namespace bk {

namespace {
const char* kDrawingFailed =
    "Failed to initialize drawing surfaces. Please check that your graphics card meets the minimum "
    "requirements and that your drivers are up-to-date. If your graphics card has little memory, "
    "try "
    "switching your computer to a lower resolution.";
const char* kDisplayModeFailed = "Failed to retrieve display mode.";
const char* kColorModeRequired =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in "
    "your display properties and run again.";
}  // namespace

// An unknown mode is checked first, so a depth read from a failed query is never judged.
const char* desktop_mode_problem(bool known, int depth) {
  if (!known) return kDisplayModeFailed;
  if (depth != 16 && depth != 32) return kColorModeRequired;
  return nullptr;
}

CGraphics::~CGraphics() {
  close();
}

bool CGraphics::open(const RPlatformOptions& options, std::string& message) {
  // Opening again first closes what an earlier open made, so the objects are never bound to two
  // platforms.
  close();
  std::string error;
  video_ = open_video_platform(options, error);
  if (!video_) {
    // The message is shown as it is; what the platform said goes to the diagnostics.
    message = kDrawingFailed;
    std::fprintf(stderr, "bkrun: %s\n", error.c_str());
    return false;
  }
  window.attach(video_->window.get());
  display = std::make_unique<CGraphicsDisplay>(video_->window.get(), &device);
  textures = std::make_unique<CTextureTable>(device);
  // The surface table is built after the texture table because it keeps references to both the
  // device and the textures.
  surfaces = std::make_unique<CSurfaceTable>(device, *textures);
  return true;
}

bool CGraphics::start_display(const RDisplaySettings& s, std::string& message) {
  if (!video_) {
    message = kDrawingFailed;
    return false;
  }
  // The mode changes only when at least one property is positive; the -1 defaults are clamped to 0
  // in the mode that is passed on.
  if (s.width > 0 || s.height > 0 || s.depth > 0 || s.frequency > 0)
    video_->window->set_mode({std::max(0, s.width), std::max(0, s.height), std::max(0, s.depth),
                              std::max(0, s.frequency)});
  window.set_region_size(8, 8, true);
  window.set_region_scale(s.scaling / 100.0, true);
  window.set_sizeable(s.sizeable);
  window.set_stay_on_top(s.stay_on_top);
  window.set_color(s.window_color);
  window.set_show_border(!s.no_border);
  window.set_show_icons(!s.no_buttons);
  window.set_fullscreen(s.fullscreen);
  // The desktop mode is checked after the window flags are set and before the device is made, so
  // an unsupported depth stops start-up without a device.
  if (const char* problem = desktop_mode_problem(video_->window->desktop_mode_known(),
                                                 video_->window->desktop_mode().depth)) {
    message = problem;
    return false;
  }
  // The back buffer is always 640 × 480, whatever the display mode.
  if (!device.init_device(video_->device.get(), &window, 640, 480, s.vsync)) {
    message = kDrawingFailed;
    return false;
  }
  device.set_interpolation(s.interpolate);
  device.begin_scene();
  return true;
}

void CGraphics::close() {
  // Reverse order of open: surfaces free their textures through the texture table, so they go
  // first.
  surfaces.reset();
  textures.reset();
  display.reset();
  device.release_device();
  window.attach(nullptr);
  video_.reset();
}

}  // namespace bk
