#include "motion/Motion_Grid.h"

#include <algorithm>
#include <cmath>

#include "script/Variable_Class.h"

namespace bk {

namespace {

// Cell index of a room offset; floor so that a box wholly before the grid covers no cell.
int64_t CellIndex(double offset, int32_t size) {
  const double v = std::floor(offset / size);
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return int64_t(v);
}

}  // namespace

CGrid::CGrid(int32_t l, int32_t t, int32_t h, int32_t v, int32_t cw, int32_t ch)
    : left(l),
      top(t),
      cellwidth(cw),
      cellheight(ch),
      hcells(std::max(h, 0)),
      vcells(std::max(v, 0)),
      cells_(size_t(hcells) * size_t(vcells), 0) {}

void CGrid::SetCell(int32_t i, int32_t j, int32_t value) {
  if (Inside(i, j)) cells_[Index(i, j)] = value;
}

void CGrid::SetAll(int32_t value) {
  std::fill(cells_.begin(), cells_.end(), value);
}

bool CGrid::CellRange(double x1, double y1, double x2, double y2, int32_t& i1, int32_t& j1,
                      int32_t& i2, int32_t& j2) const {
  const int64_t a = std::max<int64_t>(CellIndex(std::min(x1, x2) - left, cellwidth), 0);
  const int64_t b = std::min<int64_t>(CellIndex(std::max(x1, x2) - left, cellwidth), hcells - 1);
  const int64_t c = std::max<int64_t>(CellIndex(std::min(y1, y2) - top, cellheight), 0);
  const int64_t d = std::min<int64_t>(CellIndex(std::max(y1, y2) - top, cellheight), vcells - 1);
  if (a > b || c > d) return false;
  i1 = int32_t(a);
  i2 = int32_t(b);
  j1 = int32_t(c);
  j2 = int32_t(d);
  return true;
}

void CGrid::SetRectangle(double x1, double y1, double x2, double y2, int32_t value) {
  int32_t i1, j1, i2, j2;
  if (!CellRange(x1, y1, x2, y2, i1, j1, i2, j2)) return;
  for (int32_t i = i1; i <= i2; ++i)
    for (int32_t j = j1; j <= j2; ++j) cells_[Index(i, j)] = value;
}

bool CGrid::CellOf(int32_t x, int32_t y, int32_t& i, int32_t& j) const {
  const int64_t dx = int64_t(x) - left, dy = int64_t(y) - top;
  if (dx < 0 || dy < 0 || dx >= int64_t(hcells) * cellwidth || dy >= int64_t(vcells) * cellheight)
    return false;
  i = int32_t(dx / cellwidth);
  j = int32_t(dy / cellheight);
  return true;
}

bool CGrid::FindPath(double xstart, double ystart, double xgoal, double ygoal, bool allowdiag,
                     CPath& path) {
  // The search and the path use whole pixels.
  const int32_t xs = RoundInt32(xstart), ys = RoundInt32(ystart);
  const int32_t xg = RoundInt32(xgoal), yg = RoundInt32(ygoal);
  int32_t si, sj, gi, gj;
  if (!CellOf(xs, ys, si, sj) || !CellOf(xg, yg, gi, gj)) return false;
  if (Cell(si, sj) < 0 || Cell(gi, gj) < 0) return false;

  // Breadth first: each cell is marked with its distance from the start plus one when it is
  // first reached, in a fixed neighbour order, so the same grid always gives the same route.
  auto free_at = [&](int32_t i, int32_t j) { return Inside(i, j) && Cell(i, j) == 0; };
  queue_.clear();
  cells_[Index(si, sj)] = 1;
  queue_.push_back(uint32_t(Index(si, sj)));
  const uint32_t goal = uint32_t(Index(gi, gj));
  bool found = false;
  for (size_t head = 0; head < queue_.size(); ++head) {
    const uint32_t c = queue_[head];
    if (c == goal) {
      found = true;
      break;
    }
    const int32_t i = int32_t(c / uint32_t(vcells)), j = int32_t(c % uint32_t(vcells));
    const int32_t n = cells_[c] + 1;
    const bool l = free_at(i - 1, j), r = free_at(i + 1, j);
    const bool u = free_at(i, j - 1), d = free_at(i, j + 1);
    const bool ld = l && d && free_at(i - 1, j + 1), lu = l && u && free_at(i - 1, j - 1);
    const bool rd = r && d && free_at(i + 1, j + 1), ru = r && u && free_at(i + 1, j - 1);
    auto mark = [&](bool ok, int32_t ni, int32_t nj) {
      if (!ok) return;
      cells_[Index(ni, nj)] = n;
      queue_.push_back(uint32_t(Index(ni, nj)));
    };
    mark(l, i - 1, j);
    mark(r, i + 1, j);
    mark(u, i, j - 1);
    mark(d, i, j + 1);
    if (allowdiag) {
      mark(ld, i - 1, j + 1);
      mark(lu, i - 1, j - 1);
      mark(rd, i + 1, j + 1);
      mark(ru, i + 1, j - 1);
    }
  }

  // Back from the goal along marks that fall by one; a diagonal step needs both cells
  // beside it open, as the search did, so the route never cuts a forbidden corner.
  std::vector<RPathPoint> route;
  if (found) {
    route.push_back({double(xg), double(yg), 100});
    int32_t i = gi, j = gj;
    auto open = [&](int32_t ci, int32_t cj) { return Inside(ci, cj) && Cell(ci, cj) >= 0; };
    struct Step {
      int32_t di, dj;
    };
    static constexpr Step kSteps[] = {{-1, 0}, {1, 0}, {0, -1},  {0, 1},
                                      {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const size_t step_count = allowdiag ? 8 : 4;
    while (!(i == si && j == sj)) {
      const int32_t want = Cell(i, j) - 1;
      bool moved = false;
      for (size_t k = 0; k < step_count && !moved; ++k) {
        const int32_t ni = i + kSteps[k].di, nj = j + kSteps[k].dj;
        if (!Inside(ni, nj) || Cell(ni, nj) != want) continue;
        if (k >= 4 && !(open(ni, j) && open(i, nj))) continue;
        i = ni;
        j = nj;
        moved = true;
      }
      if (!moved) {
        found = false;  // cannot happen with marks laid by the search above
        break;
      }
      if (i == si && j == sj) break;
      route.push_back({double(left) + double(i) * cellwidth + cellwidth / 2,
                       double(top) + double(j) * cellheight + cellheight / 2, 100});
    }
    route.push_back({double(xs), double(ys), 100});
  }

  for (uint32_t c : queue_) cells_[c] = 0;
  if (!found) return false;
  std::reverse(route.begin(), route.end());
  path.points = std::move(route);
  path.kind = 0;
  path.closed = false;
  return true;
}

}  // namespace bk
