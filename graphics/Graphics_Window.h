// The game window as the game sees it: the drawing region (the room pixels drawn each
// frame) shown in the client area at a scale, the window's style flags and geometry, and the
// mapping of mouse positions from the client area to the region and on into the room
// through the mouse-region table that the room drawing fills from its views.
//
// The arithmetic is plain functions, usable without a window. CGraphicsWindow applies it to
// a platform window; without one (tests) it keeps the geometry to itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Platform_Device.h"

namespace bk {

class IWindow;

// Rounds to the nearest integer, halves to even, saturating to 32 bits (NaN gives 0).
int32_t round_even(double value);

struct RMouseRegion {
  bool visible = false;
  double view_x = 0, view_y = 0, view_w = 0, view_h = 0;
  double port_x = 0, port_y = 0, port_w = 0, port_h = 0;
  double angle = 0;
};

constexpr int kMouseRegionCount = 32;
using RMouseRegionTable = std::array<RMouseRegion, kMouseRegionCount>;

// Where the region's image lies in the client area. Scale 0 fills the client area, a
// negative scale takes the largest scale that keeps the aspect ratio.
RScreenRect image_rect(int client_w, int client_h, int region_w, int region_h, double scale);

// Client-area pixel to region pixel.
void client_to_region(double x, double y, int client_w, int client_h, int region_w, int region_h,
                      double scale, int& out_x, int& out_y);
// Region pixel to client-area pixel (the inverse of the above).
void region_to_client(double x, double y, int client_w, int client_h, int region_w, int region_h,
                      double scale, int& out_x, int& out_y);

// Region pixel to room position through one entry; an invisible entry or one with an empty
// port passes the region position through.
void region_to_room(const RMouseRegion& entry, double x, double y, int& out_x, int& out_y);
// Room position to region pixel through one entry (the inverse of the above).
void room_to_region(const RMouseRegion& entry, double x, double y, int& out_x, int& out_y);

// Region pixel to room position through the whole table: the highest visible entry whose view
// contains the mapped point, else the region position itself. Returns the entry used or -1.
int region_to_room_any(const RMouseRegionTable& table, double x, double y, int& out_x, int& out_y);

class CGraphicsWindow {
 public:
  explicit CGraphicsWindow(IWindow* window = nullptr);

  void attach(IWindow* window);
  IWindow* platform_window() const { return window_; }

  void set_visible(bool visible);
  bool visible() const { return visible_; }
  void set_fullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void set_show_border(bool on);
  bool show_border() const { return show_border_; }
  void set_show_icons(bool on);
  bool show_icons() const { return show_icons_; }
  void set_sizeable(bool on);
  bool sizeable() const { return sizeable_; }
  void set_stay_on_top(bool on);
  bool stay_on_top() const { return stay_on_top_; }
  void set_caption(const std::string& caption);
  const std::string& caption() const { return caption_; }
  void set_cursor(int cursor);
  int cursor() const { return cursor_; }
  // The window colour (0xBBGGRR), shown around the image.
  void set_color(int color) { color_ = color; }
  int color() const { return color_; }

  // Position and size of the client area on the desktop.
  void set_position(int x, int y);
  void set_size(int w, int h);
  void set_rectangle(int x, int y, int w, int h);
  void center();
  int x() const;
  int y() const;
  int width() const;
  int height() const;

  void set_region_size(int w, int h, bool adapt);
  void set_region_scale(double scale, bool adapt);
  int region_width() const { return region_w_; }
  int region_height() const { return region_h_; }
  double region_scale() const { return scale_; }

  RScreenRect image_rect() const;

  // The mouse: client position, region position and room position.
  RMouseRegionTable& mouse_regions() { return regions_; }
  const RMouseRegionTable& mouse_regions() const { return regions_; }
  void client_mouse(int& x, int& y) const;
  void set_client_mouse(int x, int y);
  void region_mouse(int& x, int& y) const;
  void room_mouse(int& x, int& y) const;
  // Through one entry (0..31) of the table.
  void view_mouse(int index, int& x, int& y) const;
  void set_view_mouse(int index, double x, double y);
  // Places the mouse at a room position through the lowest visible entry.
  void set_room_mouse(double x, double y);

  // Desktop size as the window sees it (1024 × 768 without a platform window).
  int desktop_width() const;
  int desktop_height() const;

 private:
  void remember_geometry();
  void apply_geometry();
  void adapt_client(bool adapt);

  IWindow* window_ = nullptr;
  bool visible_ = false, fullscreen_ = false, show_border_ = true, show_icons_ = true,
       sizeable_ = false, stay_on_top_ = false;
  bool applying_ = false;
  std::string caption_;
  int cursor_ = 0;
  int color_ = 0xFFFFFF;
  int region_w_ = 8, region_h_ = 8;
  double scale_ = 1;
  // Windowed client geometry, kept while the window is full screen.
  int left_ = 0, top_ = 0, client_w_ = 8, client_h_ = 8;
  int mouse_x_ = 0, mouse_y_ = 0;  // without a platform window
  RMouseRegionTable regions_{};
};

}  // namespace bk
