/*
 * Builds a CVideoPlatform in order: the window, then the OpenGL device on it, then a clock. A
 * failing step returns null with its error. Headless windows get a virtual clock; the real clock
 * pumps the window's events.
 */
#include "platform/Platform_Video.h"

namespace bk {

std::unique_ptr<CVideoPlatform> open_video_platform(const RPlatformOptions& options,
                                                    std::string& error) {
  auto video = std::make_unique<CVideoPlatform>();
  video->window = create_window(options, error);
  if (!video->window) return nullptr;
  video->device = create_gl_device(*video->window, error);
  if (!video->device) return nullptr;
  if (video->window->headless()) {
    video->clock = std::make_unique<CVirtualClock>();
  } else {
    IWindow* window = video->window.get();
    video->clock = std::make_unique<CRealClock>([window] { window->pump_events(); });
  }
  return video;
}

}  // namespace bk
