/*
 * Maps between window client pixels, the game's drawing region and room coordinates, and holds the
 * window's geometry and settings in CGraphicsWindow. A scale of 0 stretches the region over the
 * whole client, a negative scale picks the largest uniform scale that fits, and a positive scale
 * is used as given, with the image centred. Mouse reads go from client to region, then through the
 * highest-index visible view that contains the point; writes go the other way. Each
 * CGraphicsWindow setter records the live geometry, changes its cached fields, then pushes
 * everything back with apply_geometry.
 */
#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "platform/Platform_Window.h"

namespace bk {

int32_t round_even(double value) {
  if (std::isnan(value)) return 0;
  // Halves go to even: 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and results beyond int32
  // saturate.
  const double r = std::nearbyint(value);  // default rounding mode: nearest, halves to even
  if (r >= double(INT32_MAX)) return INT32_MAX;
  if (r <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(r);
}

namespace {

double effective_scale(int client_w, int client_h, int region_w, int region_h, double scale) {
  if (scale >= 0) return scale;
  // For a 1024 × 600 client and a 320 × 240 region, the scale is min(3.2, 2.5) = 2.5, so the whole
  // region fits.
  return std::min(double(client_w) / std::max(1, region_w),
                  double(client_h) / std::max(1, region_h));
}

constexpr double kNoRotation = 0.01;

}  // namespace

RScreenRect image_rect(int client_w, int client_h, int region_w, int region_h, double scale) {
  if (scale == 0) return {0, 0, client_w, client_h};
  const double s = effective_scale(client_w, client_h, region_w, region_h, scale);
  const int w = round_even(s * region_w), h = round_even(s * region_h);
  // With that scale the image is 800 × 600 at left 112, top 0.
  return {(client_w - w) / 2, (client_h - h) / 2, w, h};
}

void client_to_region(double x, double y, int client_w, int client_h, int region_w, int region_h,
                      double scale, int& out_x, int& out_y) {
  if (scale == 0) {
    // In stretch mode each axis scales on its own.
    out_x = round_even(x * region_w / std::max(1, client_w));
    out_y = round_even(y * region_h / std::max(1, client_h));
    return;
  }
  const double s = effective_scale(client_w, client_h, region_w, region_h, scale);
  // A zero scale, e.g. from an empty client, maps every point to 0 instead of dividing by zero.
  if (s == 0) {
    out_x = out_y = 0;
    return;
  }
  // This inverts image_rect with the same integer-halved offset: client x 512 gives (512 − 112) /
  // 2.5 = 160.
  out_x = round_even((x - (client_w - round_even(region_w * s)) / 2) / s);
  out_y = round_even((y - (client_h - round_even(region_h * s)) / 2) / s);
}

void region_to_client(double x, double y, int client_w, int client_h, int region_w, int region_h,
                      double scale, int& out_x, int& out_y) {
  if (scale == 0) {
    out_x = round_even(x * client_w / std::max(1, region_w));
    out_y = round_even(y * client_h / std::max(1, region_h));
    return;
  }
  const double s = effective_scale(client_w, client_h, region_w, region_h, scale);
  out_x = round_even(x * s + (client_w - round_even(region_w * s)) / 2);
  out_y = round_even(y * s + (client_h - round_even(region_h * s)) / 2);
}

void region_to_room(const RMouseRegion& e, double x, double y, int& out_x, int& out_y) {
  // An invisible view, or one with an empty port, maps points one to one.
  if (!e.visible || e.port_w == 0 || e.port_h == 0) {
    out_x = round_even(x);
    out_y = round_even(y);
    return;
  }
  const double dx = (x - e.port_x) * e.view_w / e.port_w;
  const double dy = (y - e.port_y) * e.view_h / e.port_h;
  // Angles under 0.01 degrees are treated as no rotation.
  if (std::fabs(e.angle) < kNoRotation) {
    out_x = round_even(e.view_x + dx);
    out_y = round_even(e.view_y + dy);
    return;
  }
  // The offset from the view centre is rotated by −angle to undo the view's rotation.
  const double a = -e.angle * std::numbers::pi / 180;
  const double cx = dx - e.view_w / 2, cy = dy - e.view_h / 2;
  out_x = round_even(e.view_x + e.view_w / 2 + std::cos(a) * cx + std::sin(a) * cy);
  out_y = round_even(e.view_y + e.view_h / 2 - std::sin(a) * cx + std::cos(a) * cy);
}

void room_to_region(const RMouseRegion& e, double x, double y, int& out_x, int& out_y) {
  // An empty view is also excluded here, because the view size is divided by below.
  if (!e.visible || e.port_w == 0 || e.port_h == 0 || e.view_w == 0 || e.view_h == 0) {
    out_x = round_even(x);
    out_y = round_even(y);
    return;
  }
  double dx = x - e.view_x, dy = y - e.view_y;
  if (std::fabs(e.angle) >= kNoRotation) {
    // The rotation is by +angle, the inverse of region_to_room.
    const double a = e.angle * std::numbers::pi / 180;
    const double cx = dx - e.view_w / 2, cy = dy - e.view_h / 2;
    dx = e.view_w / 2 + std::cos(a) * cx + std::sin(a) * cy;
    dy = e.view_h / 2 - std::sin(a) * cx + std::cos(a) * cy;
  }
  out_x = round_even(e.port_x + dx * e.port_w / e.view_w);
  out_y = round_even(e.port_y + dy * e.port_h / e.view_h);
}

int region_to_room_any(const RMouseRegionTable& table, double x, double y, int& out_x, int& out_y) {
  // Higher indices are tried first, so they win where views overlap. With no hit, the result is −1
  // and the point is only rounded.
  for (int i = kMouseRegionCount - 1; i >= 0; --i) {
    const RMouseRegion& e = table[i];
    if (!e.visible) continue;
    int rx, ry;
    region_to_room(e, x, y, rx, ry);
    // View rectangles are half-open: the right and bottom edges are outside.
    if (rx >= e.view_x && rx < e.view_x + e.view_w && ry >= e.view_y && ry < e.view_y + e.view_h) {
      out_x = rx;
      out_y = ry;
      return i;
    }
  }
  out_x = round_even(x);
  out_y = round_even(y);
  return -1;
}

// --- CGraphicsWindow ---------------------------------------------------------------------

CGraphicsWindow::CGraphicsWindow(IWindow* window) {
  attach(window);
}

void CGraphicsWindow::attach(IWindow* window) {
  window_ = window;
  if (!window_) return;
  // Caches the current client rectangle and caption, so later setters start from what the window
  // shows.
  window_->client_rect(left_, top_, client_w_, client_h_);
  caption_ = window_->caption();
}

int CGraphicsWindow::desktop_width() const {
  // Without a window, the desktop counts as 1024 × 768.
  return window_ ? window_->desktop_mode().width : 1024;
}
int CGraphicsWindow::desktop_height() const {
  return window_ ? window_->desktop_mode().height : 768;
}

void CGraphicsWindow::remember_geometry() {
  // Nothing is recorded in full screen, so the cached windowed rectangle survives, nor while
  // apply_geometry is running.
  if (!window_ || fullscreen_ || applying_) return;
  window_->client_rect(left_, top_, client_w_, client_h_);
}

void CGraphicsWindow::apply_geometry() {
  if (!window_) return;
  // While applying_ is set, remember_geometry returns early, so calls made during the apply cannot
  // overwrite the cached rectangle.
  applying_ = true;
  if (fullscreen_) {
    window_->set_fullscreen(true);
  } else {
    window_->set_fullscreen(false);
    window_->set_bordered(show_border_);
    // The window is resizable only when it also has a border.
    window_->set_resizable(show_border_ && sizeable_);
    window_->set_caption_buttons(show_icons_);
    // Leaving full screen restores the rectangle cached before entering it.
    window_->set_client_rect(left_, top_, client_w_, client_h_);
  }
  applying_ = false;
}

void CGraphicsWindow::set_visible(bool visible) {
  visible_ = visible;
  if (window_) window_->set_visible(visible);
}

void CGraphicsWindow::set_fullscreen(bool on) {
  remember_geometry();
  fullscreen_ = on;
  apply_geometry();
}
void CGraphicsWindow::set_show_border(bool on) {
  remember_geometry();
  show_border_ = on;
  apply_geometry();
}
void CGraphicsWindow::set_show_icons(bool on) {
  remember_geometry();
  show_icons_ = on;
  apply_geometry();
}
void CGraphicsWindow::set_sizeable(bool on) {
  remember_geometry();
  sizeable_ = on;
  apply_geometry();
}
void CGraphicsWindow::set_stay_on_top(bool on) {
  stay_on_top_ = on;
  if (window_) window_->set_stay_on_top(on);
}
void CGraphicsWindow::set_caption(const std::string& caption) {
  // An unchanged caption makes no platform call.
  if (caption == caption_) return;
  caption_ = caption;
  if (window_) window_->set_caption(caption);
}
void CGraphicsWindow::set_cursor(int cursor) {
  cursor_ = cursor;
  if (window_) window_->set_cursor(cursor);
}

void CGraphicsWindow::set_position(int x, int y) {
  remember_geometry();
  left_ = x;
  top_ = y;
  apply_geometry();
}
void CGraphicsWindow::set_size(int w, int h) {
  remember_geometry();
  // Sizes are kept at 1 or more.
  client_w_ = std::max(1, w);
  client_h_ = std::max(1, h);
  apply_geometry();
}
void CGraphicsWindow::set_rectangle(int x, int y, int w, int h) {
  remember_geometry();
  left_ = x;
  top_ = y;
  client_w_ = std::max(1, w);
  client_h_ = std::max(1, h);
  apply_geometry();
}

void CGraphicsWindow::center() {
  remember_geometry();
  // With a positive scale, the client is first resized to region × scale; then it is centred, e.g.
  // 640 wide on a 1920 desktop gives left 640.
  if (scale_ > 0) {
    client_w_ = std::max(1, round_even(region_w_ * scale_));
    client_h_ = std::max(1, round_even(region_h_ * scale_));
  }
  left_ = (desktop_width() - client_w_) / 2;
  top_ = (desktop_height() - client_h_) / 2;
  apply_geometry();
}

int CGraphicsWindow::x() const {
  // Windowed with a window, the position is read live; in full screen it is 0; without a window it
  // is the cached value.
  if (window_ && !fullscreen_) {
    int x, y, w, h;
    window_->client_rect(x, y, w, h);
    return x;
  }
  return fullscreen_ ? 0 : left_;
}
int CGraphicsWindow::y() const {
  if (window_ && !fullscreen_) {
    int x, y, w, h;
    window_->client_rect(x, y, w, h);
    return y;
  }
  return fullscreen_ ? 0 : top_;
}
// In full screen the client area is the whole desktop, whatever the platform reports while
// it is switching.
int CGraphicsWindow::width() const {
  if (fullscreen_) return desktop_width();
  if (window_) {
    int x, y, w, h;
    window_->client_rect(x, y, w, h);
    return w;
  }
  return client_w_;
}
int CGraphicsWindow::height() const {
  if (fullscreen_) return desktop_height();
  if (window_) {
    int x, y, w, h;
    window_->client_rect(x, y, w, h);
    return h;
  }
  return client_h_;
}

void CGraphicsWindow::adapt_client(bool adapt) {
  // Only positive scales change the client. adapt sets it exactly to region × scale; otherwise it
  // only grows to that size.
  if (scale_ <= 0) return;
  const int w = round_even(region_w_ * scale_), h = round_even(region_h_ * scale_);
  if (adapt) {
    client_w_ = std::max(1, w);
    client_h_ = std::max(1, h);
  } else {
    client_w_ = std::max(client_w_, w);
    client_h_ = std::max(client_h_, h);
  }
}

void CGraphicsWindow::set_region_size(int w, int h, bool adapt) {
  remember_geometry();
  // Values below 1 leave that dimension unchanged.
  if (w >= 1) region_w_ = w;
  if (h >= 1) region_h_ = h;
  adapt_client(adapt);
  apply_geometry();
}

void CGraphicsWindow::set_region_scale(double scale, bool adapt) {
  remember_geometry();
  scale_ = scale;
  adapt_client(adapt);
  apply_geometry();
}

RScreenRect CGraphicsWindow::image_rect() const {
  return bk::image_rect(width(), height(), region_w_, region_h_, scale_);
}

void CGraphicsWindow::client_mouse(int& x, int& y) const {
  if (window_) {
    window_->client_mouse(x, y);
  } else {
    // Without a window, this is the last position given to set_client_mouse.
    x = mouse_x_;
    y = mouse_y_;
  }
}

void CGraphicsWindow::set_client_mouse(int x, int y) {
  mouse_x_ = x;
  mouse_y_ = y;
  if (window_) window_->set_client_mouse(x, y);
}

void CGraphicsWindow::region_mouse(int& x, int& y) const {
  int cx, cy;
  client_mouse(cx, cy);
  client_to_region(cx, cy, width(), height(), region_w_, region_h_, scale_, x, y);
}

void CGraphicsWindow::room_mouse(int& x, int& y) const {
  int rx, ry;
  region_mouse(rx, ry);
  region_to_room_any(regions_, rx, ry, x, y);
}

void CGraphicsWindow::view_mouse(int index, int& x, int& y) const {
  int rx, ry;
  region_mouse(rx, ry);
  // An invalid index returns the region coordinates unchanged.
  if (index < 0 || index >= kMouseRegionCount) {
    x = rx;
    y = ry;
    return;
  }
  region_to_room(regions_[index], rx, ry, x, y);
}

void CGraphicsWindow::set_view_mouse(int index, double x, double y) {
  // The rounded point is used as region coordinates when the index is invalid.
  int rx = round_even(x), ry = round_even(y);
  if (index >= 0 && index < kMouseRegionCount) room_to_region(regions_[index], x, y, rx, ry);
  int cx, cy;
  region_to_client(rx, ry, width(), height(), region_w_, region_h_, scale_, cx, cy);
  set_client_mouse(cx, cy);
}

void CGraphicsWindow::set_room_mouse(double x, double y) {
  // This uses the lowest-index visible view, whereas room_mouse searches from the highest. With no
  // visible view, room coordinates equal region coordinates.
  for (int i = 0; i < kMouseRegionCount; ++i) {
    if (regions_[i].visible) {
      set_view_mouse(i, x, y);
      return;
    }
  }
  set_view_mouse(-1, x, y);
}

}  // namespace bk
