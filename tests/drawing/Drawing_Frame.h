// A 64 × 48 frame on the offscreen display, cleared to black, for pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/Graphics_Main.h"

namespace bk {

// Empty when the frame is ready; otherwise why there is none (the test then skips). A
// display that opens but does not start is a failure of the test.
inline std::string OpenTestFrame(CGraphics& graphics) {
  RPlatformOptions options;
  options.headless = true;
  std::string message;
  if (!graphics.open(options, message)) return "no OpenGL 3.3 context in this environment: " + message;
  if (!graphics.start_display(RDisplaySettings{}, message)) {
    ADD_FAILURE() << "the display did not start: " << message;
    return message;
  }
  graphics.window.set_region_size(64, 48, true);
  graphics.device.set_backbuffer_size(64, 48);
  graphics.device.set_view_projection(0, 0, 64, 48, 0);
  graphics.device.clear(0);
  return {};
}

}  // namespace bk
