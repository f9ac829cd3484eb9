// The desktop display: its size, colour depth and refresh rate, and changing the mode. A
// changed mode is restored when the display object goes away.
#pragma once

namespace bk {

class IWindow;
class CGraphicsDevice;

class CGraphicsDisplay {
 public:
  CGraphicsDisplay(IWindow* window, CGraphicsDevice* device) : window_(window), device_(device) {}
  ~CGraphicsDisplay();
  CGraphicsDisplay(const CGraphicsDisplay&) = delete;
  CGraphicsDisplay& operator=(const CGraphicsDisplay&) = delete;

  int screen_width() const;
  int screen_height() const;
  int color_depth() const;
  int frequency() const;
  // Values of -1 (or 0) leave that property as it is. set_mode resets the device afterwards,
  // also when it fails.
  bool test_mode(int w, int h, int frequency, int depth) const;
  bool set_mode(int w, int h, int frequency, int depth);
  void reset_mode();

 private:
  IWindow* window_;
  CGraphicsDevice* device_;
  bool changed_ = false;
};

}  // namespace bk
