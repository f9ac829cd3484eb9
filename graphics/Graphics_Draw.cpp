// Untextured primitives.
#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"

namespace bk {

// NaN counts as 4. The value is clamped to 4..64, truncated, then rounded down to a multiple of 4:
// 30 gives 28, 7.9 gives 4 and 100 gives 64.
int circle_precision_from(double n) {
  int sides = int(std::clamp(std::isnan(n) ? 4.0 : n, 4.0, 64.0));
  return sides / 4 * 4;
}

// Whole-number coordinates are moved by 0.01 and fractional ones stay as they are: 10 becomes
// 10.01, while 10.5 is unchanged.
double rectangle_corner(double v) {
  return v == std::trunc(v) ? v + 0.01 : v;
}

// Each point becomes an untextured vertex at the device's current depth, so set_depth must come
// before the draw call. Nothing is drawn without a bound device or when there are no points.
void draw_colored(CGraphicsDevice& device, PrimitiveKind kind,
                  const std::vector<RColorPoint>& points) {
  IDevice* d = device.device();
  if (!d || points.empty()) return;
  const float z = float(device.depth());
  std::vector<RVertex> v;
  v.reserve(points.size());
  for (const RColorPoint& p : points) v.push_back({float(p.x), float(p.y), z, p.argb, 0, 0});
  d->draw(kind, 0, TextureAddress::FromStates, v);
}

namespace {

// The alpha is clamped to 0..1 before conversion.
uint32_t Argb(int color, double alpha) {
  return color_to_argb(color, std::clamp(alpha, 0.0, 1.0));
}

// Each byte of a and b mixed: (1 - t) a + t b.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  // Every byte is mixed, alpha included, and rounded to the nearest value: 0x80 and 0xFF at t =
  // 0.5 give 191.5, which rounds to 192 (0xC0).
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= uint32_t(std::lround(x + (y - x) * t)) << shift;
  }
  return out;
}

// The polygon around (cx, cy) with radii rx, ry: sides + 1 points, the last one closing it.
std::vector<RColorPoint> Ring(double cx, double cy, double rx, double ry, int sides, uint32_t c) {
  std::vector<RColorPoint> ring;
  ring.reserve(size_t(sides) + 1);
  // k runs up to sides inclusive, so the point at 2π repeats the first one and closes the ring.
  // Since y points down, rising angles go clockwise on screen. The sides value must not be zero.
  for (int k = 0; k <= sides; ++k) {
    const double a = 2 * std::numbers::pi * k / sides;
    ring.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), c});
  }
  return ring;
}

// A closed outline as a line strip, or a fan from the centre.
void DrawShape(CGraphicsDevice& device, std::vector<RColorPoint> edge, double cx, double cy,
               uint32_t centre, bool outline) {
  if (outline) {
    draw_colored(device, PrimitiveKind::LineStrip, edge);
    return;
  }
  // The centre goes in front of the edge points as the hub of the fan. The edge is a copy, so the
  // caller's vector is unchanged.
  edge.insert(edge.begin(), RColorPoint{cx, cy, centre});
  draw_colored(device, PrimitiveKind::TriangleFan, edge);
}

}  // namespace

void draw_point(CGraphicsDevice& device, double x, double y, int color, double alpha) {
  draw_colored(device, PrimitiveKind::PointList, {{x, y, Argb(color, alpha)}});
}

void draw_line(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int color,
               double alpha) {
  draw_line_color(device, x1, y1, x2, y2, color, color, alpha);
}

void draw_line_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int c1,
                     int c2, double alpha) {
  draw_colored(device, PrimitiveKind::LineList,
               {{x1, y1, Argb(c1, alpha)}, {x2, y2, Argb(c2, alpha)}});
}

// A quad of the given width is built around the line. A zero length or NaN length draws nothing.
void draw_line_width_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                           double width, int c1, int c2, double alpha) {
  const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  // The offset is perpendicular to the line and half the width long. For (0,0) to (10,0) with
  // width 4, nx = 0 and ny = 2, so the quad spans y = -2 to 2.
  const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
  const uint32_t a = Argb(c1, alpha), b = Argb(c2, alpha);
  draw_colored(
      device, PrimitiveKind::TriangleFan,
      {{x1 + nx, y1 + ny, a}, {x2 + nx, y2 + ny, b}, {x2 - nx, y2 - ny, b}, {x1 - nx, y1 - ny, a}});
}

void draw_rectangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                    bool outline, int color, double alpha) {
  draw_rectangle_color(device, x1, y1, x2, y2, color, color, color, color, outline, alpha);
}

void draw_rectangle_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                          int c1, int c2, int c3, int c4, bool outline, double alpha) {
  // The corners are sorted first, so c1 to c4 always land top-left, top-right, bottom-right and
  // bottom-left, whatever order the coordinates come in.
  const double l = rectangle_corner(std::min(x1, x2)), r = rectangle_corner(std::max(x1, x2));
  const double t = rectangle_corner(std::min(y1, y2)), b = rectangle_corner(std::max(y1, y2));
  const uint32_t tl = Argb(c1, alpha), tr = Argb(c2, alpha), br = Argb(c3, alpha),
                 bl = Argb(c4, alpha);
  // The outline repeats the first corner to close the strip. The fill is a 4-vertex fan, which
  // makes two triangles.
  if (outline)
    draw_colored(device, PrimitiveKind::LineStrip,
                 {{l, t, tl}, {r, t, tr}, {r, b, br}, {l, b, bl}, {l, t, tl}});
  else
    draw_colored(device, PrimitiveKind::TriangleFan,
                 {{l, t, tl}, {r, t, tr}, {r, b, br}, {l, b, bl}});
}

void draw_triangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2, double x3,
                   double y3, bool outline, int color, double alpha) {
  draw_triangle_color(device, x1, y1, x2, y2, x3, y3, color, color, color, outline, alpha);
}

void draw_triangle_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                         double x3, double y3, int c1, int c2, int c3, bool outline, double alpha) {
  const uint32_t a = Argb(c1, alpha), b = Argb(c2, alpha), c = Argb(c3, alpha);
  if (outline)
    draw_colored(device, PrimitiveKind::LineStrip,
                 {{x1, y1, a}, {x2, y2, b}, {x3, y3, c}, {x1, y1, a}});
  else
    draw_colored(device, PrimitiveKind::TriangleList, {{x1, y1, a}, {x2, y2, b}, {x3, y3, c}});
}

void draw_ellipse(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int sides,
                  bool outline, int color, double alpha) {
  draw_ellipse_color(device, x1, y1, x2, y2, sides, color, color, outline, alpha);
}

void draw_ellipse_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                        int sides, int c1, int c2, bool outline, double alpha) {
  // At least 4 sides. c1 colours the centre and c2 the edge, so an outline shows only c2.
  sides = std::max(4, sides);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::fabs(x2 - x1) / 2,
               ry = std::fabs(y2 - y1) / 2;
  DrawShape(device, Ring(cx, cy, rx, ry, sides, Argb(c2, alpha)), cx, cy, Argb(c1, alpha), outline);
}

void draw_roundrect_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                          int sides, int c1, int c2, bool outline, double alpha) {
  const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2),
               b = std::max(y1, y2);
  // The corner radius is a quarter of the shorter side, capped at 10: 100 by 20 gives 5, and 200
  // by 100 gives 10.
  const double radius = std::min(std::min(r - l, b - t) / 4, 10.0);
  // Each corner gets sides / 4 segments, at least 1, which makes segments + 1 points. Straight
  // edges join neighbouring corners.
  const int segments = std::max(1, sides / 4);
  const uint32_t edge_color = Argb(c2, alpha);
  // Corner centres clockwise from the bottom-right, each with its quarter turn (y points down).
  const double centres[4][2] = {{r - radius, b - radius},
                                {l + radius, b - radius},
                                {l + radius, t + radius},
                                {r - radius, t + radius}};
  std::vector<RColorPoint> edge;
  for (int corner = 0; corner < 4; ++corner) {
    for (int k = 0; k <= segments; ++k) {
      // Corner i sweeps from i·90° to (i+1)·90°. The bottom-right corner runs from 0° to 90°,
      // where cos and sin are both at least 0, so the arc stays right of and below its centre.
      const double a = std::numbers::pi / 2 * (corner + double(k) / segments);
      edge.push_back({centres[corner][0] + radius * std::cos(a),
                      centres[corner][1] + radius * std::sin(a), edge_color});
    }
  }
  // Repeats the first point so the outline closes and the fan's last triangle meets its first.
  edge.push_back(edge.front());
  DrawShape(device, std::move(edge), (l + r) / 2, (t + b) / 2, Argb(c1, alpha), outline);
}

void draw_arrow(CGraphicsDevice& device, double x1, double y1, double x2, double y2, double size,
                int color, double alpha) {
  const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  const double ux = dx / length, uy = dy / length;
  // The head's base lies size units back from the tip, and the shaft stops there. The base is
  // 2·size/3 wide: size 9 gives a head 9 long with a base 6 wide.
  const double bx = x2 - ux * size, by = y2 - uy * size, half = size / 3;
  const uint32_t c = Argb(color, alpha);
  draw_colored(device, PrimitiveKind::LineList, {{x1, y1, c}, {bx, by, c}});
  draw_colored(
      device, PrimitiveKind::TriangleList,
      {{x2, y2, c}, {bx - uy * half, by + ux * half, c}, {bx + uy * half, by - ux * half, c}});
}

void draw_button(CGraphicsDevice& device, double x1, double y1, double x2, double y2, bool up,
                 int color, double alpha) {
  const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2),
               b = std::max(y1, y2);
  draw_rectangle(device, l, t, r, b, false, color, alpha);
  // The bevel is at most 2 and never more than half the width or height. A rectangle with no width
  // or height gets only the fill.
  const double bevel = std::min({2.0, (r - l) / 2, (b - t) / 2});
  if (!(bevel > 0)) return;
  const uint32_t base = Argb(color, alpha);
  // The light and dark shades are the colour's bytes mixed halfway towards white and black, and
  // the base alpha is put back afterwards. When up is true, the light shade goes on the top-left
  // band; otherwise the two swap.
  const uint32_t light = Mix(base, 0xFFFFFFFFu, 0.5) & 0x00FFFFFFu,
                 dark = Mix(base, 0, 0.5) & 0x00FFFFFFu;
  const uint32_t a = base & 0xFF000000u;
  const uint32_t top_left = (up ? light : dark) | a, bottom_right = (up ? dark : light) | a;
  const double L = rectangle_corner(l), R = rectangle_corner(r), T = rectangle_corner(t),
               B = rectangle_corner(b);
  // Two L-shaped bands meeting at the top-right and bottom-left corners.
  draw_colored(device, PrimitiveKind::TriangleList,
               {{L, T, top_left},
                {R, T, top_left},
                {R - bevel, T + bevel, top_left},
                {L, T, top_left},
                {R - bevel, T + bevel, top_left},
                {L + bevel, T + bevel, top_left},
                {L, T, top_left},
                {L + bevel, T + bevel, top_left},
                {L + bevel, B - bevel, top_left},
                {L, T, top_left},
                {L + bevel, B - bevel, top_left},
                {L, B, top_left},
                {R, B, bottom_right},
                {L, B, bottom_right},
                {L + bevel, B - bevel, bottom_right},
                {R, B, bottom_right},
                {L + bevel, B - bevel, bottom_right},
                {R - bevel, B - bevel, bottom_right},
                {R, B, bottom_right},
                {R - bevel, B - bevel, bottom_right},
                {R - bevel, T + bevel, bottom_right},
                {R, B, bottom_right},
                {R - bevel, T + bevel, bottom_right},
                {R, T, bottom_right}});
}

void draw_healthbar(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                    double amount, int back_color, int bar_color, int direction, bool show_back,
                    bool show_border, double alpha) {
  // The amount is a percentage clamped to 0..100, with NaN counting as 0. An amount of 25 on a bar
  // 200 wide fills 50.
  const double f = std::clamp(std::isnan(amount) ? 0.0 : amount, 0.0, 100.0) / 100;
  const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2),
               b = std::max(y1, y2);
  if (show_back) draw_rectangle(device, l, t, r, b, false, back_color, alpha);
  if (f > 0) {
    double bl = l, br = r, bt = t, bb = b;
    // Direction 1 grows from the right edge, 2 from the top, 3 from the bottom, and any other
    // value from the left.
    switch (direction) {
      case 1:
        bl = r - (r - l) * f;
        break;
      case 2:
        bb = t + (b - t) * f;
        break;
      case 3:
        bt = b - (b - t) * f;
        break;
      default:
        br = l + (r - l) * f;
        break;
    }
    draw_rectangle(device, bl, bt, br, bb, false, bar_color, alpha);
  }
  // The black border is drawn last, so it lies over both the back and the bar.
  if (show_border) draw_rectangle(device, l, t, r, b, true, 0x000000, alpha);
}

}  // namespace bk
