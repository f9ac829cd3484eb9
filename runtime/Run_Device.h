// The window and drawing device of a played game, in plain terms: the room drawing draws
// through the graphics state, the frame comes out on the window or as a PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform_Clock.h"
#include "platform/Platform_Window.h"

namespace bk {

class CGraphics;

class CDisplayDevice {
 public:
  struct RLook {
    bool headless = true;
    std::string caption;
    int window_color = 0xFFFFFF;
    bool vsync = false;
    bool show_cursor = true;
    bool fullscreen = false, interpolate = false, no_border = false, no_buttons = false;
    bool sizeable = false, stay_on_top = false;
    int scaling = 100;
  };
  // Null with `error` set when no window with an OpenGL device can be made.
  static std::unique_ptr<CDisplayDevice> Open(const RLook& look, std::string& error);
  virtual ~CDisplayDevice() = default;

  virtual IClock& Clock() = 0;
  // The run's graphics state (window, device, textures, surfaces) for the drawing functions.
  virtual CGraphics& Graphics() = 0;
  virtual void SetInputHandlers(RInputHandlers handlers) = 0;
  virtual void PumpEvents() = 0;
  // The room drawing sets the region and the back buffer; here the window is only shown.
  virtual void SetRoomSize(int w, int h, bool show) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  virtual void Present() = 0;
  virtual bool SaveScreenshot(const std::string& path) = 0;
  virtual void ToggleFullscreen() = 0;
  virtual void ClientToRoom(int cx, int cy, double& rx, double& ry) = 0;
};

}  // namespace bk
