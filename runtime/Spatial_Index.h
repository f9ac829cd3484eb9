// CSpatialIndex: the room's index of its live list by the instances' integer bounding
// boxes, a uniform grid of square cells keyed by integer cell coordinates. It answers
// "which instances of the list have a box that overlaps this box" with every instance that
// does (and possibly some more), in room list order, so that a caller testing them in that
// order finds the same instances, first hits included, as a walk over the whole list.
//
// Instances note a changed box themselves (RIndexEntry in Instance_Class.h). The index
// tests the noted ones directly until there are many, then files them again. The room calls
// Invalidate after anything that removes instances from its list or reorders it; the next
// query files the list anew.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Collision_Grid.h"
#include "runtime/Instance_Class.h"

namespace bk {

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

 private:
  struct RCellRange {
    int32_t x0, y0, x1, y1;
  };
  void Build(const std::vector<std::unique_ptr<CInstance>>& list, int32_t region_width,
             int32_t region_height);
  RCellRange Cells(const RCollisionBox& box) const;
  void File(CInstance* inst);
  void Unfile(CInstance* inst);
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
};

}  // namespace bk
