// Grids for motion planning: a room rectangle cut into cells that are free (0) or forbidden
// (-1), and the breadth-first search that finds a route of cell centres between two room
// points. During a search the cells hold their distance marks (1 and up); every search
// clears its marks before it returns, so a grid holds only 0 and -1 between searches.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/Path_Class.h"

namespace bk {

// The most cells one grid may have: a request beyond it is refused instead of exhausting
// memory (64 Mi cells, 256 MiB).
constexpr int64_t kMaxGridCells = int64_t(1) << 26;

class CGrid {
 public:
  // Counts below 0 count as 0; cell sizes must be at least 1 (the caller checks).
  CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellwidth,
        int32_t cellheight);

  int32_t left, top, cellwidth, cellheight, hcells, vcells;

  bool Inside(int32_t i, int32_t j) const { return i >= 0 && i < hcells && j >= 0 && j < vcells; }
  int32_t Cell(int32_t i, int32_t j) const { return cells_[Index(i, j)]; }
  // Sets one cell; indices outside the grid are ignored.
  void SetCell(int32_t i, int32_t j, int32_t value);
  void SetAll(int32_t value);
  // Every cell the room rectangle overlaps (corners in any order).
  void SetRectangle(double x1, double y1, double x2, double y2, int32_t value);
  // The cells overlapped by a room box, clamped to the grid; false when none.
  bool CellRange(double x1, double y1, double x2, double y2, int32_t& i1, int32_t& j1, int32_t& i2,
                 int32_t& j2) const;

  // Searches from (xstart, ystart) to (xgoal, ygoal), room coordinates rounded to whole
  // pixels. On success the path becomes straight and open and runs through the start point,
  // the centres of the cells between, and the goal point. A diagonal move is taken only
  // when both cells beside it are free. False when either point lies outside the grid or
  // in a forbidden cell, or when no route exists; the path is then left as it was.
  bool FindPath(double xstart, double ystart, double xgoal, double ygoal, bool allowdiag,
                CPath& path);

 private:
  size_t Index(int32_t i, int32_t j) const { return size_t(i) * size_t(vcells) + size_t(j); }
  // The cell of a room point, false when the point lies outside the grid.
  bool CellOf(int32_t x, int32_t y, int32_t& i, int32_t& j) const;
  std::vector<int32_t> cells_;
  std::vector<uint32_t> queue_;  // kept between searches to avoid reallocating
};

}  // namespace bk
