/*
 * Turns a path's control points into a polyline with running distances. The polyline is made of
 * straight legs, or of quadratic curves through the midpoints between the points. Positions are
 * looked up by fraction of total length. Points are edited and transformed around the bounding-box
 * centre. CPathCache keeps one polyline per index and recomputes it when the source object, kind,
 * precision, closed flag or point count changes.
 */
#include "motion/Path_Main.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bk {

namespace {

RPathComputedPoint Computed(const RPathPoint& p) {
  return {p.x, p.y, p.speed, 0};
}

RPathComputedPoint Mid(const RPathComputedPoint& a, const RPathComputedPoint& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2, 0};
}

double SquaredDistance(const RPathComputedPoint& a, const RPathComputedPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The quadratic curve from p0 to p2 with control point p1, halved until the depth runs out
// or the control point lies within 4 pixels of an end. The ends themselves are not added.
void Subdivide(int depth, const RPathComputedPoint& p0, const RPathComputedPoint& p1,
               const RPathComputedPoint& p2, std::vector<RPathComputedPoint>& out) {
  if (depth <= 0) return;
  // m is the curve's midpoint (p0 + 2 p1 + p2) / 4, e.g. p0 (0,0), p1 (8,0), p2 (8,8) gives (6,2).
  const RPathComputedPoint m{(p0.x + 2 * p1.x + p2.x) / 4, (p0.y + 2 * p1.y + p2.y) / 4,
                             (p0.speed + 2 * p1.speed + p2.speed) / 4, 0};
  // The left half goes out first, then m, then the right half, so the output stays in order along
  // the curve.
  if (SquaredDistance(p1, p0) > 16) Subdivide(depth - 1, p0, Mid(p0, p1), m, out);
  out.push_back(m);
  if (SquaredDistance(p1, p2) > 16) Subdivide(depth - 1, m, Mid(p1, p2), p2, out);
}

}  // namespace

bool RPathGeometry::Followable() const {
  return length > 0 && std::isfinite(length);
}

RPathPoint RPathGeometry::PositionAt(double t) const {
  if (points.empty()) return {0, 0, 100};
  const RPathComputedPoint& first = points.front();
  // A single point, a zero or non-finite length, or t at or below 0 (NaN included) gives the first
  // point.
  if (points.size() == 1 || !Followable() || !(t > 0)) return {first.x, first.y, first.speed};
  const RPathComputedPoint& last = points.back();
  if (t >= 1) return {last.x, last.y, last.speed};
  const double d = t * length;
  // The leg (i, i + 1) holds d: i is the last point before the final one whose successor
  // lies beyond d. The distances never decrease, so a binary search finds it.
  auto it = std::upper_bound(points.begin() + 1, points.end(), d,
                             [](double v, const RPathComputedPoint& p) { return v < p.distance; });
  // upper_bound finds the first point after index 0 whose distance exceeds d, and i is the point
  // before it. When none exceeds d, it returns end and the clamp picks the final leg.
  const size_t i = std::min(size_t(it - (points.begin() + 1)), points.size() - 2);
  const RPathComputedPoint& a = points[i];
  const RPathComputedPoint& b = points[i + 1];
  const double leg = b.distance - a.distance;
  // Consecutive duplicate points make a zero-length leg; returning a avoids dividing by zero.
  if (leg == 0) return {a.x, a.y, a.speed};
  const double f = (d - a.distance) / leg;
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.speed + (b.speed - a.speed) * f};
}

RPathGeometry ComputePathGeometry(const CPath& path) {
  RPathGeometry g;
  std::vector<RPathComputedPoint>& out = g.points;
  const std::vector<RPathPoint>& p = path.points;
  const size_t n = p.size();
  if (path.kind == 1) {
    const int depth = std::clamp(path.precision, 0, kPathMaxPrecision);
    if (!path.closed && n > 0) out.push_back(Computed(p.front()));
    // An open curve smooths only interior corners: n points give n - 2 curves, each from the
    // midpoint before a point to the midpoint after it, with the two ends added straight. A closed
    // path makes every point a corner, wrapping the indices.
    const size_t corners = path.closed ? n : (n >= 3 ? n - 2 : 0);
    for (size_t i = 0; i < corners; ++i) {
      const RPathComputedPoint a = Computed(p[i]);
      const RPathComputedPoint b = Computed(p[(i + 1) % n]);
      const RPathComputedPoint c = Computed(p[(i + 2) % n]);
      Subdivide(depth, Mid(a, b), b, Mid(b, c), out);
    }
    if (path.closed) {
      // Without any curve point there is nothing to close: the path stays empty.
      if (!out.empty()) out.push_back(out.front());
    } else if (n > 0) {
      out.push_back(Computed(p.back()));
    }
  } else {
    for (const RPathPoint& q : p) out.push_back(Computed(q));
    if (path.closed && n > 0) out.push_back(Computed(p.front()));
  }
  // Each distance adds the leg length to the previous one; the first point keeps the 0 that
  // Computed, Mid and m all set.
  for (size_t i = 1; i < out.size(); ++i)
    out[i].distance = out[i - 1].distance + std::sqrt(SquaredDistance(out[i], out[i - 1]));
  g.length = out.empty() ? 0 : out.back().distance;
  return g;
}

void PathInsertPoint(CPath& path, int32_t n, double x, double y, double speed) {
  // n may equal the point count, which appends; other values outside 0..count are ignored.
  if (n < 0 || n > path.PointCount()) return;
  path.points.insert(path.points.begin() + n, RPathPoint{x, y, speed});
}

void PathChangePoint(CPath& path, int32_t n, double x, double y, double speed) {
  if (n < 0 || n >= path.PointCount()) return;
  path.points[size_t(n)] = RPathPoint{x, y, speed};
}

void PathDeletePoint(CPath& path, int32_t n) {
  if (n < 0 || n >= path.PointCount()) return;
  path.points.erase(path.points.begin() + n);
}

void PathSetKind(CPath& path, int32_t kind) {
  // Any kind other than 1 becomes 0, straight.
  path.kind = kind == 1 ? 1 : 0;
}

void PathSetPrecision(CPath& path, int32_t precision) {
  path.precision = std::clamp(precision, 0, kPathMaxPrecision);
}

void PathCenter(const CPath& path, double& cx, double& cy) {
  // The bounds start far outside, so an empty path gives centre (0,0).
  double min_x = 100000000, min_y = 100000000, max_x = -100000000, max_y = -100000000;
  for (const RPathPoint& p : path.points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  cx = (min_x + max_x) / 2;
  cy = (min_y + max_y) / 2;
}

void PathReverse(CPath& path) {
  std::reverse(path.points.begin(), path.points.end());
}

void PathMirror(CPath& path) {
  double cx, cy;
  PathCenter(path, cx, cy);
  // Reflects x across the centre: with centre 50, x 20 becomes 80.
  for (RPathPoint& p : path.points) p.x = 2 * cx - p.x;
}

void PathFlip(CPath& path) {
  double cx, cy;
  PathCenter(path, cx, cy);
  for (RPathPoint& p : path.points) p.y = 2 * cy - p.y;
}

void PathRotate(CPath& path, double degrees) {
  double cx, cy;
  PathCenter(path, cx, cy);
  const double a = degrees * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  for (RPathPoint& p : path.points) {
    const double dx = p.x - cx, dy = p.y - cy;
    // Rotation with y pointing down: 90 degrees takes offset (10,0) to (0,-10), up the screen.
    p.x = cx + c * dx + s * dy;
    p.y = cy + c * dy - s * dx;
  }
}

void PathScale(CPath& path, double xscale, double yscale) {
  double cx, cy;
  PathCenter(path, cx, cy);
  for (RPathPoint& p : path.points) {
    p.x = cx + (p.x - cx) * xscale;
    p.y = cy + (p.y - cy) * yscale;
  }
}

void PathShift(CPath& path, double dx, double dy) {
  for (RPathPoint& p : path.points) {
    p.x += dx;
    p.y += dy;
  }
}

const RPathGeometry* CPathCache::Get(int32_t index, const CPath* path) {
  if (!path || index < 0) return nullptr;
  // The table grows on demand so that any non-negative index has an entry.
  if (size_t(index) >= entries_.size()) entries_.resize(size_t(index) + 1);
  Entry& e = entries_[size_t(index)];
  // Moving a point without changing the count is not noticed by this check, so such edits need
  // Invalidate.
  if (!e.valid || e.source != path || e.kind != path->kind || e.precision != path->precision ||
      e.closed != path->closed || e.count != path->points.size()) {
    e.geometry = ComputePathGeometry(*path);
    e.source = path;
    e.kind = path->kind;
    e.precision = path->precision;
    e.closed = path->closed;
    e.count = path->points.size();
    e.valid = true;
  }
  // The pointer points into entries_, so a later Get with a larger index may resize the table and
  // leave it dangling.
  return &e.geometry;
}

void CPathCache::Invalidate(int32_t index) {
  if (index >= 0 && size_t(index) < entries_.size()) entries_[size_t(index)].valid = false;
}

}  // namespace bk
