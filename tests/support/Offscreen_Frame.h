// The graphics of a headless run on a real offscreen OpenGL context, for tests that read
// frames back. Where the environment has no such context the tests skip, saying why.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/Graphics_Main.h"

namespace bk::test {

// Opens `graphics` headless. Empty when it is open; otherwise why not (the test then skips).
inline std::string OpenOffscreenGraphics(CGraphics& graphics) {
  RPlatformOptions options;
  options.headless = true;
  std::string message;
  if (!graphics.open(options, message))
    return "no OpenGL 3.3 context in this environment: " + message;
  return {};
}

// Opens `graphics` headless and starts its display with a w × h frame under a 2-D camera of
// the same size, cleared to black. Empty when the frame is ready; otherwise why there is
// none. A display that opens but does not start is a failure of the test.
inline std::string OpenOffscreenFrame(CGraphics& graphics, int w, int h) {
  if (std::string why = OpenOffscreenGraphics(graphics); !why.empty()) return why;
  std::string message;
  if (!graphics.start_display(RDisplaySettings{}, message)) {
    ADD_FAILURE() << "the display did not start: " << message;
    return message;
  }
  graphics.window.set_region_size(w, h, true);
  graphics.device.set_backbuffer_size(w, h);
  graphics.device.set_view_projection(0, 0, w, h, 0);
  graphics.device.clear(0);
  return {};
}

}  // namespace bk::test
