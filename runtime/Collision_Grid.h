// CCollisionGrid: a broad phase for collision tests. It indexes one list of instances
// (a per-object list or the room's list) by their integer bounding boxes in a uniform grid
// and answers "which entries of the list have a box that overlaps this box", in ascending
// list order, so that a caller can test exactly those entries and skip the rest without
// changing which instances it finds or in which order.
//
// The grid is a snapshot. Before a query that follows anything that may have changed the
// instances or the list (game code, put-backs, creation), Refresh compares the list with
// the snapshot: entries that moved, changed their box or were replaced or appended are from
// then on tested directly, and the grid is rebuilt when too many have changed.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Instance_Class.h"

namespace bk {

// An inclusive integer box, as the instances' bbox_ fields.
struct RCollisionBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RCollisionBox&) const = default;
};

inline RCollisionBox BoxOf(const CInstance& inst) {
  return {inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom};
}

// The box test that comes first in every instance-against-instance test: touching boxes do
// not overlap.
inline bool BoxesOverlap(const RCollisionBox& a, const RCollisionBox& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

class CCollisionGrid {
 public:
  // Lists shorter than this are not indexed: every entry is a candidate.
  static constexpr size_t kMinIndexed = 24;

  // Indexes list[0..size) over the region (the room), whose size only tunes the cells:
  // boxes outside it share the edge cells.
  void Build(const std::vector<CInstance*>& list, int32_t region_width, int32_t region_height);
  // Brings the snapshot up to date with the list as it is now.
  void Refresh(const std::vector<CInstance*>& list);
  // The indices j, from <= j < to, of the entries of `list` (the list given to Build and
  // Refresh) whose current box overlaps `box`, ascending. to must not exceed list.size().
  void Query(const std::vector<CInstance*>& list, const RCollisionBox& box, size_t from, size_t to,
             std::vector<uint32_t>& out);

 private:
  struct RCellRange {
    int32_t x0, y0, x1, y1;
  };
  int32_t CellX(int64_t x) const;
  int32_t CellY(int64_t y) const;
  RCellRange Cells(const RCollisionBox& box) const;
  void MarkChanged(uint32_t j);
  void Rebuild(const std::vector<CInstance*>& list);

  bool indexed_ = false;
  int32_t region_width_ = 0, region_height_ = 0;
  // Cells: origin, size (a power of two, as a shift) and count.
  int64_t origin_x_ = 0, origin_y_ = 0;
  int32_t shift_ = 4;
  int32_t columns_ = 1, rows_ = 1;
  // Entries by cell: cell c holds entries_[cell_start_[c] .. cell_start_[c + 1]).
  std::vector<uint32_t> cell_start_;
  std::vector<uint32_t> entries_;
  // Entries whose box covers too many cells, checked on every query.
  std::vector<uint32_t> large_;
  // The snapshot: per list index the box when indexed. An index whose entry now has the
  // same box needs no other check, whichever instance it is.
  std::vector<RCollisionBox> boxes_;
  // List indices whose snapshot no longer holds; they are tested against the list directly.
  std::vector<uint8_t> changed_flag_;
  std::vector<uint32_t> changed_;
};

}  // namespace bk
