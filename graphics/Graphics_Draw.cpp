// Untextured primitives in one colour and alpha.
#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/Graphics_D3D.h"

namespace bk {

int circle_precision_from(double n) {
  int sides = int(std::clamp(n, 4.0, 64.0));
  return sides / 4 * 4;
}

double rectangle_corner(double v) { return v == std::trunc(v) ? v + 0.01 : v; }

namespace {

struct RPoint {
  double x, y;
};

void draw_points(CGraphicsDevice& device, PrimitiveKind kind, const std::vector<RPoint>& points, int color,
                 double alpha) {
  IDevice* d = device.device();
  if (!d || points.empty()) return;
  const uint32_t c = color_to_argb(color, std::clamp(alpha, 0.0, 1.0));
  const float z = float(device.depth());
  std::vector<RVertex> v;
  v.reserve(points.size());
  for (const RPoint& p : points) v.push_back({float(p.x), float(p.y), z, c, 0, 0});
  d->draw(kind, 0, TextureAddress::FromStates, v);
}

}  // namespace

void draw_point(CGraphicsDevice& device, double x, double y, int color, double alpha) {
  draw_points(device, PrimitiveKind::PointList, {{x, y}}, color, alpha);
}

void draw_line(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int color, double alpha) {
  draw_points(device, PrimitiveKind::LineList, {{x1, y1}, {x2, y2}}, color, alpha);
}

void draw_rectangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2, bool outline, int color,
                    double alpha) {
  const double l = rectangle_corner(std::min(x1, x2)), r = rectangle_corner(std::max(x1, x2));
  const double t = rectangle_corner(std::min(y1, y2)), b = rectangle_corner(std::max(y1, y2));
  if (outline)
    draw_points(device, PrimitiveKind::LineStrip, {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}, color, alpha);
  else
    draw_points(device, PrimitiveKind::TriangleFan, {{l, t}, {r, t}, {r, b}, {l, b}}, color, alpha);
}

void draw_triangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2, double x3, double y3,
                   bool outline, int color, double alpha) {
  if (outline)
    draw_points(device, PrimitiveKind::LineStrip, {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}}, color, alpha);
  else
    draw_points(device, PrimitiveKind::TriangleList, {{x1, y1}, {x2, y2}, {x3, y3}}, color, alpha);
}

void draw_ellipse(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int sides, bool outline,
                  int color, double alpha) {
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  std::vector<RPoint> points;
  if (!outline) points.push_back({cx, cy});
  for (int k = 0; k <= sides; ++k) {
    const double a = 2 * std::numbers::pi * k / sides;
    points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  draw_points(device, outline ? PrimitiveKind::LineStrip : PrimitiveKind::TriangleFan, points, color, alpha);
}

}  // namespace bk
