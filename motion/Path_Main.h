// The geometry of a path: the polyline an instance follows (the control points joined
// straight, or smoothed by quadratic curves through the midpoints), its length, the position
// at a fraction of that length, and the edits scripts make to the control points. Every
// reader gets its polyline through CPathCache, which recomputes a path after each edit.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/Path_Class.h"

namespace bk {

constexpr int32_t kPathMaxPrecision = 8;

// A point of the polyline; distance is the length along the polyline up to it.
struct RPathComputedPoint {
  double x = 0, y = 0, speed = 100, distance = 0;
};

struct RPathGeometry {
  std::vector<RPathComputedPoint> points;
  double length = 0;

  // True when an instance can follow it: a finite length above 0.
  bool Followable() const;
  // The position (x, y, point speed) at fraction t of the length, t clamped to 0..1.
  RPathPoint PositionAt(double t) const;
  // The first point of the polyline (0, 0 without one): where a path starts.
  RPathPoint Start() const { return PositionAt(0); }
};

RPathGeometry ComputePathGeometry(const CPath& path);

// Edits of the control points. Indices outside the valid range are ignored.
void PathInsertPoint(CPath& path, int32_t n, double x, double y, double speed);
void PathChangePoint(CPath& path, int32_t n, double x, double y, double speed);
void PathDeletePoint(CPath& path, int32_t n);
// Kinds other than 1 (smooth) are stored as 0 (straight); precision is clamped to 0..8.
void PathSetKind(CPath& path, int32_t kind);
void PathSetPrecision(CPath& path, int32_t precision);
// The middle of the control points' bounding box.
void PathCenter(const CPath& path, double& cx, double& cy);
void PathReverse(CPath& path);
void PathMirror(CPath& path);
void PathFlip(CPath& path);
void PathRotate(CPath& path, double degrees);
void PathScale(CPath& path, double xscale, double yscale);
void PathShift(CPath& path, double dx, double dy);

// The polylines of the game's paths by index, made on first use and made again after an
// edit (Invalidate) or when the record at the index was replaced.
class CPathCache {
 public:
  // Null when there is no path.
  const RPathGeometry* Get(int32_t index, const CPath* path);
  void Invalidate(int32_t index);
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    const CPath* source = nullptr;
    // What the polyline was made from, checked on every use as a guard against records
    // changed behind the cache's back.
    int32_t kind = 0, precision = 0;
    bool closed = false;
    size_t count = 0;
    bool valid = false;
    RPathGeometry geometry;
  };
  std::vector<Entry> entries_;
};

}  // namespace bk
