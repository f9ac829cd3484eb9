// The graphics state of one game run in one object: the platform's window, device and clock,
// and on top of them the game window, the drawing device, the display, the texture table and
// the surfaces. The runner owns one; nothing here is process-wide.
#pragma once

#include <memory>
#include <string>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Video.h"

namespace bk {

// What the display start-up needs from the game settings.
struct RDisplaySettings {
  bool fullscreen = false;
  bool interpolate = false;
  bool no_border = false;
  bool no_buttons = false;
  bool sizeable = false;
  bool stay_on_top = false;
  int scaling = 100;            // percent; 0 stretches, negative keeps the aspect ratio
  int window_color = 0x000000;  // 0xBBGGRR
  bool vsync = false;
  // A display mode to switch to; -1 leaves that property as it is.
  int width = -1, height = -1, depth = -1, frequency = -1;
};

// The message that stops the display start-up when the desktop's mode cannot be read or
// its colour depth is neither 16 nor 32 bits; null when drawing can go on.
const char* desktop_mode_problem(bool known, int depth);

class CGraphics {
 public:
  CGraphics() = default;
  ~CGraphics();
  CGraphics(const CGraphics&) = delete;
  CGraphics& operator=(const CGraphics&) = delete;

  // Opens the platform (headless or windowed) and binds the graphics objects to it. Returns
  // false with the message to show when drawing is impossible.
  bool open(const RPlatformOptions& options, std::string& message);
  // The start-up of the display for a game: display mode, window flags from the settings, the
  // device with a 640 × 480 back buffer, interpolation, and the first scene begun.
  bool start_display(const RDisplaySettings& settings, std::string& message);
  // Frees surfaces and textures and closes the platform.
  void close();

  bool headless() const { return video_ && video_->window->headless(); }
  IWindow* platform_window() const { return video_ ? video_->window.get() : nullptr; }
  IClock* clock() const { return video_ ? video_->clock.get() : nullptr; }

  CGraphicsWindow window;
  CGraphicsDevice device;
  std::unique_ptr<CGraphicsDisplay> display;
  std::unique_ptr<CTextureTable> textures;
  std::unique_ptr<CSurfaceTable> surfaces;

 private:
  std::unique_ptr<CVideoPlatform> video_;
};

}  // namespace bk
