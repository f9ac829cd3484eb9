#include "runtime/Spatial_Index.h"

#include <algorithm>

#include "runtime/Box_Grid_Shape.h"

namespace bk {

namespace {

// Noted instances are tested one by one on every query; past this many they are filed again.
constexpr size_t kMaxNoted = 32;

bool ByRoomOrder(const CInstance* a, const CInstance* b) {
  return a->index_entry.room_order < b->index_entry.room_order;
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
  watch_.moved.clear();
  for (const auto& inst : list) {
    inst->index_entry.watch = &watch_;
    inst->index_entry.moved = false;
    File(inst.get());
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
  auto take_out = [inst](std::vector<CInstance*>& v) {
    auto it = std::find(v.begin(), v.end(), inst);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
  };
  if (e.large) {
    take_out(large_);
    return;
  }
  for (int32_t cy = e.cell_y0; cy <= e.cell_y1; ++cy)
    for (int32_t cx = e.cell_x0; cx <= e.cell_x1; ++cx)
      take_out(cells_[size_t(cy) * size_t(columns_) + size_t(cx)]);
}

void CSpatialIndex::Flush() {
  for (CInstance* inst : watch_.moved) {
    RIndexEntry& e = inst->index_entry;
    e.moved = false;
    const RCellRange r = Cells(BoxOf(*inst));
    if (!e.large && r.x0 == e.cell_x0 && r.y0 == e.cell_y0 && r.x1 == e.cell_x1 &&
        r.y1 == e.cell_y1)
      continue;
    Unfile(inst);
    File(inst);
  }
  watch_.moved.clear();
}

void CSpatialIndex::Append(CInstance* inst) {
  if (stale_) return;
  inst->index_entry.watch = &watch_;
  inst->index_entry.moved = false;
  File(inst);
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

}  // namespace bk
