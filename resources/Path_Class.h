// Paths: their control points as stored; the geometry derived from them belongs to the
// path-following code.
#pragma once

#include <cstdint>
#include <vector>

#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kPathVersion = 530;

struct RPathPoint {
  double x = 0, y = 0, speed = 100;
  bool operator==(const RPathPoint&) const = default;
};

class CPath {
 public:
  int32_t kind = 0;  // how the points are connected
  bool closed = true;
  int32_t precision = 4;
  std::vector<RPathPoint> points;

  int32_t PointCount() const { return int32_t(points.size()); }
  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
