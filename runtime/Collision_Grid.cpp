// The broad-phase grid, and the collision phase of a step built on it.
#include "runtime/Collision_Grid.h"

#include <algorithm>

#include "runtime/Box_Grid_Shape.h"
#include "runtime/Instance_Collision.h"
#include "runtime/Run_Main.h"

namespace bk {

int32_t CCollisionGrid::CellX(int64_t x) const {
  return int32_t(std::clamp<int64_t>((x - origin_x_) >> shift_, 0, columns_ - 1));
}

int32_t CCollisionGrid::CellY(int64_t y) const {
  return int32_t(std::clamp<int64_t>((y - origin_y_) >> shift_, 0, rows_ - 1));
}

CCollisionGrid::RCellRange CCollisionGrid::Cells(const RCollisionBox& box) const {
  const RCollisionBox b = OrderedBox(box);
  return {CellX(b.left), CellY(b.top), CellX(b.right), CellY(b.bottom)};
}

void CCollisionGrid::Build(const std::vector<CInstance*>& list, int32_t region_width,
                           int32_t region_height) {
  const size_t n = list.size();
  indexed_ = n >= kMinIndexed;
  boxes_.clear();
  changed_flag_.clear();
  changed_.clear();
  if (!indexed_) return;
  region_width_ = std::max(region_width, 1);
  region_height_ = std::max(region_height, 1);
  const RBoxGridShape shape = ShapeBoxGrid(list, region_width_, region_height_);
  shift_ = shape.shift;
  columns_ = shape.columns;
  rows_ = shape.rows;
  origin_x_ = origin_y_ = shape.origin;
  Rebuild(list);
}

void CCollisionGrid::Rebuild(const std::vector<CInstance*>& list) {
  const size_t n = list.size();
  boxes_.resize(n);
  for (size_t j = 0; j < n; ++j) boxes_[j] = BoxOf(*list[j]);
  changed_flag_.assign(n, 0);
  changed_.clear();
  large_.clear();
  const size_t cells = size_t(columns_) * size_t(rows_);
  cell_start_.assign(cells + 1, 0);
  // Counting pass, then each entry placed in every cell its box covers.
  auto for_cells = [&](uint32_t j, auto&& visit) {
    const RCellRange r = Cells(boxes_[j]);
    if (int64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCellsPerBox) return false;
    for (int32_t cy = r.y0; cy <= r.y1; ++cy)
      for (int32_t cx = r.x0; cx <= r.x1; ++cx) visit(size_t(cy) * size_t(columns_) + size_t(cx));
    return true;
  };
  for (uint32_t j = 0; j < n; ++j)
    if (!for_cells(j, [&](size_t c) { ++cell_start_[c + 1]; })) large_.push_back(j);
  for (size_t c = 0; c < cells; ++c) cell_start_[c + 1] += cell_start_[c];
  entries_.resize(cell_start_[cells]);
  std::vector<uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
  for (uint32_t j = 0; j < n; ++j) for_cells(j, [&](size_t c) { entries_[fill[c]++] = j; });
}

void CCollisionGrid::MarkChanged(uint32_t j) {
  if (j >= changed_flag_.size()) changed_flag_.resize(size_t(j) + 1, 0);
  if (changed_flag_[j]) return;
  changed_flag_[j] = 1;
  changed_.push_back(j);
}

void CCollisionGrid::Refresh(const std::vector<CInstance*>& list) {
  if (!indexed_) return;
  const size_t n = list.size(), snapshot = boxes_.size();
  for (size_t j = 0; j < n; ++j) {
    if (j < changed_flag_.size() && changed_flag_[j]) continue;
    if (j >= snapshot || !(boxes_[j] == BoxOf(*list[j]))) MarkChanged(uint32_t(j));
  }
  // Entries tested one by one cost a little on every query; past a share of the list the
  // grid is built again.
  if (changed_.size() > 32 + n / 8) Rebuild(list);
}

void CCollisionGrid::Query(const std::vector<CInstance*>& list, const RCollisionBox& box,
                           size_t from, size_t to, std::vector<uint32_t>& out) {
  out.clear();
  to = std::min(to, list.size());
  if (from >= to) return;
  const RCellRange r = indexed_ ? Cells(box) : RCellRange{};
  const int64_t covered = int64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
  if (!indexed_ || covered * 4 > int64_t(columns_) * rows_) {
    for (size_t j = from; j < to; ++j)
      if (BoxesOverlap(BoxOf(*list[j]), box)) out.push_back(uint32_t(j));
    return;
  }
  auto consider = [&](uint32_t j) {
    if (j < from || j >= to || changed_flag_[j]) return;
    if (BoxesOverlap(boxes_[j], box)) out.push_back(j);
  };
  for (int32_t cy = r.y0; cy <= r.y1; ++cy) {
    const size_t row = size_t(cy) * size_t(columns_);
    for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
      const size_t c = row + size_t(cx);
      for (uint32_t e = cell_start_[c]; e < cell_start_[c + 1]; ++e) consider(entries_[e]);
    }
  }
  for (uint32_t j : large_) consider(j);
  for (uint32_t j : changed_)
    if (j >= from && j < to && BoxesOverlap(BoxOf(*list[j]), box)) out.push_back(j);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---------------------------------------------------------------- the collision phase

// The pairs of the collision pair list as the all-pairs loop takes them (for each pair
// (a, b), each instance p of a, each instance q of b after p when a is b), but q only from
// the instances whose boxes overlap p's. The candidates come from the room's spatial index,
// or, without it, from a grid over b's list that is refreshed between one pair that met and
// the next test; either way events that move, create or change instances are seen exactly
// as the all-pairs loop sees them.
void CRuntime::BroadPhaseCollisionEvents() {
  // The room's spatial index answers every pair; without it (the reference path) a grid is
  // built over each pair's second object's instances and refreshed after every event.
  CCollisionGrid grid;
  std::vector<uint32_t> candidates;
  const int32_t width = rooms_.current->settings.width, height = rooms_.current->settings.height;
  const std::shared_ptr<const REventLists> lists = EventLists();
  for (const auto& [a, b] : lists->collision_pairs) {
    const size_t pa = rooms_.current->ObjectInstances(a).size();
    if (pa == 0 || rooms_.current->ObjectInstances(b).empty()) continue;
    if (!spatial_queries) grid.Build(rooms_.current->ObjectInstances(b), width, height);
    for (size_t i = 0; i < pa; ++i) {
      if (i >= rooms_.current->ObjectInstances(a).size()) break;
      CInstance* p = rooms_.current->ObjectInstances(a)[i];
      if (!p->IsLive()) continue;
      const size_t qb = rooms_.current->ObjectInstances(b).size();
      size_t from = a == b ? i : 0;
      bool met = true;
      while (met) {
        met = false;
        const std::vector<CInstance*>& list_b = rooms_.current->ObjectInstances(b);
        if (spatial_queries)
          rooms_.current->PlacesNear(list_b, BoxOf(*p), from, qb, candidates);
        else
          grid.Query(list_b, BoxOf(*p), from, std::min(qb, list_b.size()), candidates);
        for (uint32_t j : candidates) {
          CInstance* q = list_b[j];
          if (!q->IsLive() || !CollisionMeet(*p, *q)) continue;
          if (!CollisionPairEvents(p, q)) return;
          // The events may have changed anything: look again from the next instance.
          if (!spatial_queries) grid.Refresh(rooms_.current->ObjectInstances(b));
          from = size_t(j) + 1;
          met = true;
          break;
        }
      }
    }
  }
}

}  // namespace bk
