// CSpatialIndex: the room's index of its live list by the instances' integer bounding
// boxes, a uniform grid of square cells keyed by integer cell coordinates. It answers
// "which instances of the list have a box that overlaps this box" with every instance that
// does (and possibly some more), in room list order, so that a caller testing them in that
// order finds the same instances, first hits included, as a walk over the whole list.
// The same cells also file the instances by their position, for "which instances could be
// the nearest to (or furthest from) this point".
//
// Instances note a changed box or position themselves (RIndexEntry in Instance_Class.h).
// Box queries test the noted ones directly until there are many, then file them again;
// distance queries file them first. The room calls
// Invalidate after anything that removes instances from its list or reorders it; the next
// query files the list anew.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/Collision_Grid.h"
#include "runtime/Instance_Class.h"

namespace bk {

// The squared distance between two points, as instance_nearest and instance_furthest
// compare it.
inline double SquaredDistance(double x0, double y0, double x1, double y1) {
  return (x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1);
}

class CSpatialIndex {
 public:
  CSpatialIndex() = default;
  // Instances hold the address of the watch: the index stays where it is made.
  CSpatialIndex(const CSpatialIndex&) = delete;
  CSpatialIndex& operator=(const CSpatialIndex&) = delete;

  void Invalidate();
  // An instance appended to the list (its room order already set).
  void Append(CInstance* inst);
  // The instances of `list` (the room list) whose current box overlaps `box`, in room list
  // order, destroyed and deactivated ones included. The region (the room's size) only tunes
  // the cells.
  void Query(const std::vector<std::unique_ptr<CInstance>>& list, int32_t region_width,
             int32_t region_height, const RCollisionBox& box, std::vector<CInstance*>& out);
  // The instances of `list` for which `member` holds that could be the nearest to (px, py)
  // (furthest: the furthest from it) by SquaredDistance from their position: every one that
  // could have the least (greatest) distance, ties included, in no particular order. False,
  // with `out` undefined, when the index cannot tell cheaply: a point or a position that is
  // not a number or lies too far out, or more than `budget` cells and instances to look at.
  bool QueryByDistance(const std::vector<std::unique_ptr<CInstance>>& list, int32_t region_width,
                       int32_t region_height, double px, double py, bool furthest, size_t budget,
                       const std::function<bool(const CInstance*)>& member,
                       std::vector<CInstance*>& out);

 private:
  struct RCellRange {
    int32_t x0, y0, x1, y1;
  };
  void Build(const std::vector<std::unique_ptr<CInstance>>& list, int32_t region_width,
             int32_t region_height);
  RCellRange Cells(const RCollisionBox& box) const;
  // The cell of a position, or -1 when the index keeps it apart.
  int32_t PositionCell(double x, double y) const;
  void File(CInstance* inst);
  void Unfile(CInstance* inst);
  void FilePosition(CInstance* inst);
  void UnfilePosition(CInstance* inst);
  void Flush();

  RBoxWatch watch_;
  bool stale_ = true;
  // Cells: origin, size (a power of two, as a shift) and count.
  int64_t origin_x_ = 0, origin_y_ = 0;
  int32_t shift_ = 4;
  int32_t columns_ = 1, rows_ = 1;
  std::vector<std::vector<CInstance*>> cells_;
  // Instances whose box covers too many cells, checked on every query.
  std::vector<CInstance*> large_;
  // The instances by the cell of their position, and those whose position is not a number or
  // lies too far out.
  std::vector<std::vector<CInstance*>> positions_;
  std::vector<CInstance*> far_;
  // Bounds of every position filed since the last build (they only grow until then).
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
};

}  // namespace bk
