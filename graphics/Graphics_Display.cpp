/*
 * Forwards display-mode queries and changes to the platform window, giving 0 or false when no
 * window is bound. Negative arguments become 0 before they are passed on. A successful set_mode is
 * remembered so the destructor can restore the desktop mode. Every mode change, whether it
 * succeeds or not, then resets the bound graphics device.
 */
#include "graphics/Graphics_Display.h"

#include <algorithm>

#include "graphics/Graphics_D3D.h"
#include "platform/Platform_Window.h"

namespace bk {

CGraphicsDisplay::~CGraphicsDisplay() {
  if (changed_ && window_) window_->reset_mode();
}

int CGraphicsDisplay::screen_width() const {
  return window_ ? window_->desktop_mode().width : 0;
}
int CGraphicsDisplay::screen_height() const {
  return window_ ? window_->desktop_mode().height : 0;
}
int CGraphicsDisplay::color_depth() const {
  return window_ ? window_->desktop_mode().depth : 0;
}
int CGraphicsDisplay::frequency() const {
  return window_ ? window_->desktop_mode().frequency : 0;
}

bool CGraphicsDisplay::test_mode(int w, int h, int frequency, int depth) const {
  if (!window_) return false;
  return window_->test_mode(
      {std::max(0, w), std::max(0, h), std::max(0, depth), std::max(0, frequency)});
}

bool CGraphicsDisplay::set_mode(int w, int h, int frequency, int depth) {
  if (!window_) return false;
  const bool ok = window_->set_mode(
      {std::max(0, w), std::max(0, h), std::max(0, depth), std::max(0, frequency)});
  if (ok) changed_ = true;
  if (device_) device_->reset_device();
  return ok;
}

void CGraphicsDisplay::reset_mode() {
  if (!window_) return;
  window_->reset_mode();
  changed_ = false;
  if (device_) device_->reset_device();
}

}  // namespace bk
