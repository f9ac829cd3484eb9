#include "runtime/Spatial_Index.h"

#include <algorithm>
#include <cmath>

#include "runtime/Box_Grid_Shape.h"

namespace bk {

namespace {

// Noted instances are tested one by one on every query; past this many they are filed again.
constexpr size_t kMaxNoted = 32;

// Positions at or beyond this far from 0 on either axis (or not numbers) are kept apart, and
// distance queries walk the list while there are any: so every filed position gives a
// finite distance, and cell numbers stay small.
constexpr double kFarPosition = 1e9;
// Distance bounds are widened by a pixel and by this fraction of the squared distance, far
// more than rounding can move a position across a cell's edge or a distance past a bound.
constexpr double kSlack = 1e-9;

bool ByRoomOrder(const CInstance* a, const CInstance* b) {
  return a->index_entry.room_order < b->index_entry.room_order;
}

void TakeOut(std::vector<CInstance*>& v, const CInstance* inst) {
  auto it = std::find(v.begin(), v.end(), inst);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

}  // namespace

void CSpatialIndex::Invalidate() {
  stale_ = true;
  // Instances on the list may be freed before the next query.
  watch_.moved.clear();
}

CSpatialIndex::RCellRange CSpatialIndex::Cells(const RCollisionBox& box) const {
  const RCollisionBox b = OrderedBox(box);
  auto cx = [&](int64_t x) {
    return int32_t(std::clamp<int64_t>((x - origin_x_) >> shift_, 0, columns_ - 1));
  };
  auto cy = [&](int64_t y) {
    return int32_t(std::clamp<int64_t>((y - origin_y_) >> shift_, 0, rows_ - 1));
  };
  return {cx(b.left), cy(b.top), cx(b.right), cy(b.bottom)};
}

void CSpatialIndex::Build(const std::vector<std::unique_ptr<CInstance>>& list, int32_t region_width,
                          int32_t region_height) {
  const int64_t width = std::max(region_width, 1), height = std::max(region_height, 1);
  const RBoxGridShape shape = ShapeBoxGrid(list, width, height);
  shift_ = shape.shift;
  columns_ = shape.columns;
  rows_ = shape.rows;
  origin_x_ = origin_y_ = shape.origin;
  cells_.assign(size_t(columns_) * size_t(rows_), {});
  large_.clear();
  positions_.assign(cells_.size(), {});
  far_.clear();
  min_x_ = min_y_ = HUGE_VAL;
  max_x_ = max_y_ = -HUGE_VAL;
  watch_.moved.clear();
  for (const auto& inst : list) {
    inst->index_watch = &watch_;
    inst->index_entry.moved = false;
    File(inst.get());
    FilePosition(inst.get());
  }
  stale_ = false;
}

void CSpatialIndex::File(CInstance* inst) {
  RIndexEntry& e = inst->index_entry;
  const RCellRange r = Cells(BoxOf(*inst));
  e.cell_x0 = r.x0;
  e.cell_y0 = r.y0;
  e.cell_x1 = r.x1;
  e.cell_y1 = r.y1;
  e.large = int64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCellsPerBox;
  if (e.large) {
    large_.push_back(inst);
    return;
  }
  for (int32_t cy = r.y0; cy <= r.y1; ++cy)
    for (int32_t cx = r.x0; cx <= r.x1; ++cx)
      cells_[size_t(cy) * size_t(columns_) + size_t(cx)].push_back(inst);
}

void CSpatialIndex::Unfile(CInstance* inst) {
  const RIndexEntry& e = inst->index_entry;
  if (e.large) {
    TakeOut(large_, inst);
    return;
  }
  for (int32_t cy = e.cell_y0; cy <= e.cell_y1; ++cy)
    for (int32_t cx = e.cell_x0; cx <= e.cell_x1; ++cx)
      TakeOut(cells_[size_t(cy) * size_t(columns_) + size_t(cx)], inst);
}

int32_t CSpatialIndex::PositionCell(double x, double y) const {
  if (!(std::fabs(x) < kFarPosition && std::fabs(y) < kFarPosition)) return -1;
  const double size = double(int64_t(1) << shift_);
  const int64_t cx =
      std::clamp<int64_t>(int64_t(std::floor((x - double(origin_x_)) / size)), 0, columns_ - 1);
  const int64_t cy =
      std::clamp<int64_t>(int64_t(std::floor((y - double(origin_y_)) / size)), 0, rows_ - 1);
  return int32_t(cy * columns_ + cx);
}

void CSpatialIndex::FilePosition(CInstance* inst) {
  RIndexEntry& e = inst->index_entry;
  e.filed_x = inst->x;
  e.filed_y = inst->y;
  e.position_cell = PositionCell(inst->x, inst->y);
  if (e.position_cell < 0) {
    far_.push_back(inst);
    return;
  }
  positions_[size_t(e.position_cell)].push_back(inst);
  min_x_ = std::min(min_x_, inst->x);
  max_x_ = std::max(max_x_, inst->x);
  min_y_ = std::min(min_y_, inst->y);
  max_y_ = std::max(max_y_, inst->y);
}

void CSpatialIndex::UnfilePosition(CInstance* inst) {
  const int32_t cell = inst->index_entry.position_cell;
  TakeOut(cell < 0 ? far_ : positions_[size_t(cell)], inst);
}

void CSpatialIndex::Flush() {
  for (CInstance* inst : watch_.moved) {
    RIndexEntry& e = inst->index_entry;
    e.moved = false;
    const RCellRange r = Cells(BoxOf(*inst));
    if (e.large || r.x0 != e.cell_x0 || r.y0 != e.cell_y0 || r.x1 != e.cell_x1 ||
        r.y1 != e.cell_y1) {
      Unfile(inst);
      File(inst);
    }
    if (inst->x != e.filed_x || inst->y != e.filed_y) {
      UnfilePosition(inst);
      FilePosition(inst);
    }
  }
  watch_.moved.clear();
}

void CSpatialIndex::Append(CInstance* inst) {
  if (stale_) return;
  inst->index_watch = &watch_;
  inst->index_entry.moved = false;
  File(inst);
  FilePosition(inst);
}

void CSpatialIndex::Query(const std::vector<std::unique_ptr<CInstance>>& list, int32_t region_width,
                          int32_t region_height, const RCollisionBox& box,
                          std::vector<CInstance*>& out) {
  out.clear();
  if (stale_) Build(list, region_width, region_height);
  if (watch_.moved.size() > kMaxNoted) Flush();
  const RCellRange r = Cells(box);
  const int64_t covered = int64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
  if (covered * 4 > int64_t(columns_) * rows_) {
    // A box over much of the room: the list itself is cheaper.
    for (const auto& inst : list)
      if (BoxesOverlap(BoxOf(*inst), box)) out.push_back(inst.get());
    return;
  }
  // Filed instances are where their box is; noted ones may have left their cells.
  auto consider = [&](CInstance* inst) {
    if (!inst->index_entry.moved && BoxesOverlap(BoxOf(*inst), box)) out.push_back(inst);
  };
  for (int32_t cy = r.y0; cy <= r.y1; ++cy) {
    const size_t row = size_t(cy) * size_t(columns_);
    for (int32_t cx = r.x0; cx <= r.x1; ++cx)
      for (CInstance* inst : cells_[row + size_t(cx)]) consider(inst);
  }
  for (CInstance* inst : large_) consider(inst);
  for (CInstance* inst : watch_.moved)
    if (BoxesOverlap(BoxOf(*inst), box)) out.push_back(inst);
  if (out.size() > 1) {
    std::sort(out.begin(), out.end(), ByRoomOrder);
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

bool CSpatialIndex::QueryByDistance(const std::vector<std::unique_ptr<CInstance>>& list,
                                    int32_t region_width, int32_t region_height, double px,
                                    double py, bool furthest, size_t budget,
                                    const std::function<bool(const CInstance*)>& member,
                                    std::vector<CInstance*>& out) {
  out.clear();
  if (!(std::fabs(px) < kFarPosition && std::fabs(py) < kFarPosition)) return false;
  if (stale_) Build(list, region_width, region_height);
  // Every position is then filed where it is.
  Flush();
  if (!far_.empty()) return false;
  const int32_t cell = PositionCell(px, py);
  const int64_t cx0 = cell % columns_, cy0 = cell / columns_;
  const double size = double(int64_t(1) << shift_);
  const double ox = double(origin_x_), oy = double(origin_y_);
  size_t work = 0;
  bool found = false;
  double best = 0;
  auto visit = [&](int64_t cx, int64_t cy) {
    const std::vector<CInstance*>& v = positions_[size_t(cy * columns_ + cx)];
    work += 1 + v.size();
    for (CInstance* inst : v) {
      const double d = SquaredDistance(inst->x, inst->y, px, py);
      // Those that cannot win or tie need no membership test.
      if (found && (furthest ? d < best * (1 - kSlack) : d > best * (1 + kSlack))) continue;
      if (!member(inst)) continue;
      if (!found || (furthest ? d > best : d < best)) best = d;
      found = true;
      out.push_back(inst);
    }
  };
  // The cells k cells away (on the larger axis) from the point's cell.
  auto ring = [&](int64_t k) {
    if (k == 0) {
      visit(cx0, cy0);
      return;
    }
    const int64_t x0 = std::max<int64_t>(cx0 - k, 0), x1 = std::min<int64_t>(cx0 + k, columns_ - 1);
    if (cy0 - k >= 0)
      for (int64_t cx = x0; cx <= x1; ++cx) visit(cx, cy0 - k);
    if (cy0 + k < rows_)
      for (int64_t cx = x0; cx <= x1; ++cx) visit(cx, cy0 + k);
    const int64_t y0 = std::max<int64_t>(cy0 - k + 1, 0),
                  y1 = std::min<int64_t>(cy0 + k - 1, rows_ - 1);
    for (int64_t cy = y0; cy <= y1; ++cy) {
      if (cx0 - k >= 0) visit(cx0 - k, cy);
      if (cx0 + k < columns_) visit(cx0 + k, cy);
    }
  };
  if (!furthest) {
    // Outward until every cell not yet looked at lies further away than the best found.
    for (int64_t k = 0;; ++k) {
      ring(k);
      if (work > budget) return false;
      const bool left = cx0 - k > 0, right = cx0 + k < columns_ - 1;
      const bool up = cy0 - k > 0, down = cy0 + k < rows_ - 1;
      if (!left && !right && !up && !down) break;
      if (!found) continue;
      // The cells left to look at lie beyond one of these edges of the looked-at block.
      double gap = HUGE_VAL;
      if (left) gap = std::min(gap, px - (ox + double(cx0 - k) * size));
      if (right) gap = std::min(gap, ox + double(cx0 + k + 1) * size - px);
      if (up) gap = std::min(gap, py - (oy + double(cy0 - k) * size));
      if (down) gap = std::min(gap, oy + double(cy0 + k + 1) * size - py);
      gap = std::max(gap - 1, 0.0);
      if (gap * gap * (1 - kSlack) > best) break;
    }
  } else {
    // Inward from the cells furthest from the point until every cell not yet looked at lies
    // nearer than the best found.
    const int64_t far = std::max({cx0, columns_ - 1 - cx0, cy0, rows_ - 1 - cy0});
    for (int64_t k = far; k >= 0; --k) {
      ring(k);
      if (work > budget) return false;
      if (k == 0 || !found) continue;
      // The cells left are those within k - 1 of the point's cell; the edge cells reach as
      // far as the positions filed.
      const int64_t x0 = std::max<int64_t>(cx0 - k + 1, 0),
                    x1 = std::min<int64_t>(cx0 + k - 1, columns_ - 1);
      const int64_t y0 = std::max<int64_t>(cy0 - k + 1, 0),
                    y1 = std::min<int64_t>(cy0 + k - 1, rows_ - 1);
      const double left = x0 == 0 ? min_x_ : std::max(min_x_, ox + double(x0) * size - 1);
      const double right =
          x1 == columns_ - 1 ? max_x_ : std::min(max_x_, ox + double(x1 + 1) * size + 1);
      const double top = y0 == 0 ? min_y_ : std::max(min_y_, oy + double(y0) * size - 1);
      const double bottom =
          y1 == rows_ - 1 ? max_y_ : std::min(max_y_, oy + double(y1 + 1) * size + 1);
      const double a = std::max(std::fabs(px - left), std::fabs(right - px));
      const double b = std::max(std::fabs(py - top), std::fabs(bottom - py));
      if ((a * a + b * b) * (1 + kSlack) < best) break;
    }
  }
  // Drop the candidates that cannot win or tie.
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](const CInstance* inst) {
                             const double d = SquaredDistance(inst->x, inst->y, px, py);
                             return furthest ? d < best * (1 - kSlack) : d > best * (1 + kSlack);
                           }),
            out.end());
  return true;
}

}  // namespace bk
