// The video side of the platform in one piece: the window with its OpenGL context, the
// drawing device on it and the frame clock. Headless runs get the offscreen window and the
// virtual clock; everything else is the same.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform_Clock.h"
#include "platform/Platform_Device.h"
#include "platform/Platform_Window.h"

namespace bk {

struct CVideoPlatform {
  std::unique_ptr<IWindow> window;
  std::unique_ptr<IDevice> device;
  std::unique_ptr<IClock> clock;

  CVideoPlatform() = default;
  CVideoPlatform(const CVideoPlatform&) = delete;
  CVideoPlatform& operator=(const CVideoPlatform&) = delete;
  // The device goes before the window, whose context it draws with.
  ~CVideoPlatform() {
    device.reset();
    clock.reset();
    window.reset();
  }
};

// Null with `error` set when no window with an OpenGL 3.3 context can be made.
std::unique_ptr<CVideoPlatform> open_video_platform(const RPlatformOptions& options,
                                                    std::string& error);

}  // namespace bk
