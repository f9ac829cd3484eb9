// The cells of a grid over instance boxes, shared by the collision phase's grid and the
// spatial index: square cells of a power-of-two size about as large as the typical box, and
// not many more cells than entries.
#pragma once

#include <algorithm>
#include <cstdint>

#include "runtime/Collision_Grid.h"

namespace bk {

// Boxes covering more cells than this are kept apart and checked on every query.
constexpr int64_t kMaxCellsPerBox = 64;

// The box with its edges in order, for choosing cells: a box whose left edge lies right of
// its right edge (an empty mask's box) overlaps only boxes that span it from side to side.
inline RCollisionBox OrderedBox(const RCollisionBox& b) {
  return {std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
          std::max(b.top, b.bottom)};
}

struct RBoxGridShape {
  int64_t origin = 0;  // of both axes: one spare cell left of and above the region
  int32_t shift = 4;   // cells are 1 << shift wide and high
  int32_t columns = 1, rows = 1;
};

// The shape for the boxes of list (pointers or owning pointers to instances) over a region
// of width × height (at least 1 each); boxes larger than the region do not count towards the
// typical size, and boxes outside it share the edge cells.
template <class List>
RBoxGridShape ShapeBoxGrid(const List& list, int64_t width, int64_t height) {
  int64_t extent = 0, sized = 0;
  for (const auto& inst : list) {
    const RCollisionBox b = OrderedBox(BoxOf(*inst));
    const int64_t w = int64_t(b.right) - b.left + 1, h = int64_t(b.bottom) - b.top + 1;
    if (w > width || h > height) continue;
    extent += std::max(w, h);
    ++sized;
  }
  const int64_t typical = sized ? extent / sized : 16;
  RBoxGridShape shape;
  shape.shift = 3;
  while ((int64_t(1) << shape.shift) < typical && shape.shift < 24) ++shape.shift;
  const int64_t max_cells = std::max<int64_t>(64, int64_t(list.size()) * 4);
  for (;;) {
    const int64_t size = int64_t(1) << shape.shift;
    // One spare cell on every side for boxes that stick out of the region.
    const int64_t columns = width / size + 3, rows = height / size + 3;
    if (columns * rows <= max_cells || shape.shift >= 24) {
      shape.columns = int32_t(columns);
      shape.rows = int32_t(rows);
      shape.origin = -size;
      return shape;
    }
    ++shape.shift;
  }
}

}  // namespace bk
