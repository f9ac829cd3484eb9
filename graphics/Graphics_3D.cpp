#include "graphics/Graphics_3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bk {

bool CTransformStack::push(const RMatrix& m) {
  if (entries_.size() >= kTransformStackSize) return false;
  entries_.push_back(m);
  return true;
}

bool CTransformStack::pop(RMatrix& out) {
  if (entries_.empty()) return false;
  out = entries_.back();
  entries_.pop_back();
  return true;
}

bool CTransformStack::top(RMatrix& out) const {
  if (entries_.empty()) return false;
  out = entries_.back();
  return true;
}

bool CTransformStack::discard() {
  if (entries_.empty()) return false;
  entries_.pop_back();
  return true;
}

void R3DPrimitive::begin(int new_kind, int new_texture) {
  kind = new_kind;
  texture = new_texture;
  vertices.clear();
}

void R3DPrimitive::add(const RVertexNormal& v) {
  if (vertices.size() < kMaxPrimitiveVertices) vertices.push_back(v);
}

int shape_steps(int steps) {
  return std::clamp(steps, 3, 128);
}

namespace {

constexpr double kTau = 2 * std::numbers::pi;

RVertexNormal Vertex(double x, double y, double z, double nx, double ny, double nz, double u,
                     double v, uint32_t color) {
  return {float(x), float(y), float(z), float(nx), float(ny), float(nz), color, float(u), float(v)};
}

// A quad as a strip: from corner o along a and along b, with the normal n. The texture runs
// 0..h along a and 0..v along b.
void Quad(const RShape& s, const double (&o)[3], const double (&a)[3], const double (&b)[3],
          const double (&n)[3], const RShapeSink& sink) {
  const RVertexNormal q[4] = {
      Vertex(o[0], o[1], o[2], n[0], n[1], n[2], 0, 0, s.color),
      Vertex(o[0] + a[0], o[1] + a[1], o[2] + a[2], n[0], n[1], n[2], s.hrepeat, 0, s.color),
      Vertex(o[0] + b[0], o[1] + b[1], o[2] + b[2], n[0], n[1], n[2], 0, s.vrepeat, s.color),
      Vertex(o[0] + a[0] + b[0], o[1] + a[1] + b[1], o[2] + a[2] + b[2], n[0], n[1], n[2],
             s.hrepeat, s.vrepeat, s.color)};
  sink(PrimitiveKind::TriangleStrip, q);
}

// The ring of a round shape: centre and radii of the box.
struct RRing {
  double cx, cy, rx, ry;
  explicit RRing(const RShape& s)
      : cx((s.x1 + s.x2) / 2),
        cy((s.y1 + s.y2) / 2),
        rx((s.x2 - s.x1) / 2),
        ry((s.y2 - s.y1) / 2) {}
};

// A flat cap at height z: a fan around the centre, facing up or down.
void Cap(const RShape& s, const RRing& r, double z, bool up, int steps, const RShapeSink& sink) {
  std::vector<RVertexNormal> fan;
  fan.reserve(size_t(steps) + 2);
  const double nz = up ? 1 : -1;
  fan.push_back(Vertex(r.cx, r.cy, z, 0, 0, nz, s.hrepeat / 2, s.vrepeat / 2, s.color));
  for (int k = 0; k <= steps; ++k) {
    const double a = kTau * (up ? k : steps - k) / steps, c = std::cos(a), sn = std::sin(a);
    fan.push_back(Vertex(r.cx + r.rx * c, r.cy + r.ry * sn, z, 0, 0, nz, s.hrepeat * (0.5 + c / 2),
                         s.vrepeat * (0.5 + sn / 2), s.color));
  }
  sink(PrimitiveKind::TriangleFan, fan);
}

// The side of a cylinder (top_radius 1) or cone (top_radius 0): a strip from the top ring down
// to the bottom ring, the texture running 0..h around and 0..v from top to bottom.
void Side(const RShape& s, const RRing& r, double top_radius, int steps, const RShapeSink& sink) {
  const double height = s.z2 - s.z1;
  // The side's slope tilts a cone's normals upwards.
  const double slope =
      top_radius < 1 && height != 0 ? (std::fabs(r.rx) + std::fabs(r.ry)) / 2 / height : 0;
  const double len = std::sqrt(1 + slope * slope);
  std::vector<RVertexNormal> strip;
  strip.reserve(2 * (size_t(steps) + 1));
  for (int k = 0; k <= steps; ++k) {
    const double a = kTau * k / steps, c = std::cos(a), sn = std::sin(a);
    const double nx = c / len, ny = sn / len, nz = slope / len, u = s.hrepeat * k / steps;
    strip.push_back(Vertex(r.cx + top_radius * r.rx * c, r.cy + top_radius * r.ry * sn, s.z2, nx,
                           ny, nz, u, 0, s.color));
    strip.push_back(
        Vertex(r.cx + r.rx * c, r.cy + r.ry * sn, s.z1, nx, ny, nz, u, s.vrepeat, s.color));
  }
  sink(PrimitiveKind::TriangleStrip, strip);
}

}  // namespace

void shape_block(const RShape& s, const RShapeSink& sink) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, dz = s.z2 - s.z1;
  // Each face spans two edges whose cross product points outwards.
  Quad(s, {s.x1, s.y1, s.z1}, {0, dy, 0}, {dx, 0, 0}, {0, 0, -1}, sink);  // z1
  Quad(s, {s.x1, s.y1, s.z2}, {dx, 0, 0}, {0, dy, 0}, {0, 0, 1}, sink);   // z2
  // The side faces run their texture from the top edge down.
  Quad(s, {s.x2, s.y1, s.z2}, {-dx, 0, 0}, {0, 0, -dz}, {0, -1, 0}, sink);  // y1
  Quad(s, {s.x1, s.y2, s.z2}, {dx, 0, 0}, {0, 0, -dz}, {0, 1, 0}, sink);    // y2
  Quad(s, {s.x1, s.y1, s.z2}, {0, dy, 0}, {0, 0, -dz}, {-1, 0, 0}, sink);   // x1
  Quad(s, {s.x2, s.y2, s.z2}, {0, -dy, 0}, {0, 0, -dz}, {1, 0, 0}, sink);   // x2
}

void shape_cylinder(const RShape& s, bool closed, int steps, const RShapeSink& sink) {
  steps = shape_steps(steps);
  const RRing r(s);
  Side(s, r, 1, steps, sink);
  if (closed) {
    Cap(s, r, s.z2, true, steps, sink);
    Cap(s, r, s.z1, false, steps, sink);
  }
}

void shape_cone(const RShape& s, bool closed, int steps, const RShapeSink& sink) {
  steps = shape_steps(steps);
  const RRing r(s);
  Side(s, r, 0, steps, sink);
  if (closed) Cap(s, r, s.z1, false, steps, sink);
}

void shape_ellipsoid(const RShape& s, int steps, const RShapeSink& sink) {
  steps = shape_steps(steps);
  const RRing r(s);
  const double cz = (s.z1 + s.z2) / 2, rz = (s.z2 - s.z1) / 2;
  const int bands = std::max(2, steps / 2);
  std::vector<RVertexNormal> strip;
  strip.reserve(2 * (size_t(steps) + 1));
  // Bands from the top (z2) down, each a strip around the shape.
  for (int j = 0; j < bands; ++j) {
    strip.clear();
    for (int k = 0; k <= steps; ++k) {
      const double a = kTau * k / steps;
      for (int row = j; row <= j + 1; ++row) {
        const double phi = std::numbers::pi * row / bands;
        const double nx = std::sin(phi) * std::cos(a), ny = std::sin(phi) * std::sin(a),
                     nz = std::cos(phi);
        strip.push_back(Vertex(r.cx + r.rx * nx, r.cy + r.ry * ny, cz + rz * nz, nx, ny, nz,
                               s.hrepeat * k / steps, s.vrepeat * row / bands, s.color));
      }
    }
    sink(PrimitiveKind::TriangleStrip, strip);
  }
}

void shape_wall(const RShape& s, const RShapeSink& sink) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len = std::sqrt(dx * dx + dy * dy);
  const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
  const RVertexNormal q[4] = {Vertex(s.x1, s.y1, s.z2, nx, ny, 0, 0, 0, s.color),
                              Vertex(s.x2, s.y2, s.z2, nx, ny, 0, s.hrepeat, 0, s.color),
                              Vertex(s.x1, s.y1, s.z1, nx, ny, 0, 0, s.vrepeat, s.color),
                              Vertex(s.x2, s.y2, s.z1, nx, ny, 0, s.hrepeat, s.vrepeat, s.color)};
  sink(PrimitiveKind::TriangleStrip, q);
}

void shape_floor(const RShape& s, const RShapeSink& sink) {
  const RVertexNormal q[4] = {Vertex(s.x1, s.y1, s.z1, 0, 0, 1, 0, 0, s.color),
                              Vertex(s.x2, s.y1, s.z1, 0, 0, 1, s.hrepeat, 0, s.color),
                              Vertex(s.x1, s.y2, s.z2, 0, 0, 1, 0, s.vrepeat, s.color),
                              Vertex(s.x2, s.y2, s.z2, 0, 0, 1, s.hrepeat, s.vrepeat, s.color)};
  sink(PrimitiveKind::TriangleStrip, q);
}

}  // namespace bk
