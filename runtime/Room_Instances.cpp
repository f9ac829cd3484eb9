// The room's instance containers.
#include <algorithm>
#include <cmath>

#include "runtime/Room_Main.h"

namespace bk {

namespace {
const std::vector<CInstance*> kNoInstances;
}

CRunRoom::CRunRoom(const GameResources& resources, const CRoom& definition)
    : resources_(resources) {
  settings.caption = definition.caption;
  settings.speed = definition.speed;
  settings.width = definition.width;
  settings.height = definition.height;
  settings.persistent = definition.persistent;
  settings.background_color = definition.background_color;
  settings.draw_background_color = definition.draw_background_color;
  settings.backgrounds = definition.backgrounds;
  settings.views_enabled = definition.views_enabled;
  settings.views = definition.views;
  settings.creation_code = definition.creation_code;
  settings.tiles = definition.tiles;
  const size_t objects = size_t(resources.objects.Count());
  by_object_.resize(objects);
  by_ancestor_.resize(objects);
}

void CRunRoom::AppendToObjectLists(CInstance* inst) {
  // Objects added while the game runs get their lists when their first instance comes.
  if (by_object_.size() < size_t(resources_.objects.Count())) {
    by_object_.resize(size_t(resources_.objects.Count()));
    by_ancestor_.resize(size_t(resources_.objects.Count()));
  }
  const int32_t count = int32_t(by_object_.size());
  int32_t o = inst->object_index;
  // Every per-object list is in this order, so a place in one is found by a binary search.
  inst->index_entry.list_order = next_list_order_++;
  if (o < 0 || o >= count) return;
  by_object_[size_t(o)].push_back(inst);
  // The object and its ancestors; the walk is bounded so a parent cycle cannot hang it.
  for (int32_t steps = 0; o >= 0 && o < count && steps <= count; ++steps) {
    by_ancestor_[size_t(o)].push_back(inst);
    const CObject* obj = resources_.objects.Get(o);
    if (!obj) break;
    o = obj->parent;
  }
}

CInstance* CRunRoom::AddInstance(int32_t& last_id, int32_t object, double x, double y) {
  ++last_id;
  return AddInstanceWithId(last_id, object, x, y);
}

void CRunRoom::Append(std::unique_ptr<CInstance> inst) {
  CInstance* added = inst.get();
  added->LeaveIndex();
  added->index_entry.room_order = int32_t(instances_.size());
  instances_.push_back(std::move(inst));
  AppendToObjectLists(added);
  by_id_[added->id] = added;
  index_.Append(added);
}

CInstance* CRunRoom::AddInstanceWithId(int32_t id, int32_t object, double x, double y) {
  Append(std::make_unique<CInstance>(&resources_, id, object, x, y));
  return instances_.back().get();
}

CInstance* CRunRoom::AdoptInstance(std::unique_ptr<CInstance> inst) {
  Append(std::move(inst));
  return instances_.back().get();
}

void CRunRoom::RebuildObjectLists() {
  for (auto& list : by_object_) list.clear();
  for (auto& list : by_ancestor_) list.clear();
  next_list_order_ = 0;
  for (auto& inst : instances_) AppendToObjectLists(inst.get());
}

void CRunRoom::Renumber() {
  for (size_t i = 0; i < instances_.size(); ++i) instances_[i]->index_entry.room_order = int32_t(i);
}

void CRunRoom::RemoveDestroyed() {
  // Most steps destroy nothing: the flags are checked first, fetching a few ahead since the
  // room order (by depth) rarely follows the memory order.
  constexpr size_t kAhead = 8;
  const size_t count = instances_.size();
  size_t found = 0;
  for (; found < count; ++found) {
    if (found + kAhead < count) __builtin_prefetch(&instances_[found + kAhead]->destroyed);
    if (instances_[found]->destroyed) break;
  }
  if (found == count) return;
  auto first = std::remove_if(instances_.begin() + std::ptrdiff_t(found), instances_.end(),
                              [](const std::unique_ptr<CInstance>& i) { return i->destroyed; });
  // The index forgets the instances before they are freed.
  index_.Invalidate();
  instances_.erase(first, instances_.end());
  Renumber();
  RebuildObjectLists();
  by_id_.clear();
  for (const auto& inst : deactivated_) by_id_[inst->id] = inst.get();
  for (const auto& inst : instances_) by_id_[inst->id] = inst.get();
}

void CRunRoom::ApplyActivation() {
  std::vector<std::unique_ptr<CInstance>> live;
  live.reserve(instances_.size());
  for (auto& inst : instances_) {
    if (inst->deactivated)
      deactivated_.push_back(std::move(inst));
    else
      live.push_back(std::move(inst));
  }
  std::vector<std::unique_ptr<CInstance>> still;
  for (auto& inst : deactivated_) {
    if (!inst) continue;
    if (inst->deactivated)
      still.push_back(std::move(inst));
    else
      live.push_back(std::move(inst));
  }
  instances_ = std::move(live);
  deactivated_ = std::move(still);
  // Deactivated instances leave the index until they come back.
  index_.Invalidate();
  for (auto& inst : deactivated_) inst->LeaveIndex();
  Renumber();
  RebuildObjectLists();
}

void CRunRoom::SortByDepth() {
  constexpr size_t kAhead = 8;
  bool sorted = true;
  for (size_t i = 1; i < instances_.size() && sorted; ++i) {
    if (i + kAhead < instances_.size()) __builtin_prefetch(&instances_[i + kAhead]->depth);
    if (instances_[i]->depth > instances_[i - 1]->depth) sorted = false;
  }
  if (sorted) return;
  // An instance moves forward only past strictly smaller depths: a stable sort, highest
  // first, when every depth is a number; with a NaN depth (which compares with nothing, so
  // that nothing passes it and it passes nothing) an insertion sort.
  const bool numbers = std::none_of(instances_.begin(), instances_.end(),
                                    [](const auto& inst) { return std::isnan(inst->depth); });
  if (numbers) {
    std::stable_sort(instances_.begin(), instances_.end(),
                     [](const auto& a, const auto& b) { return a->depth > b->depth; });
    Renumber();
    return;
  }
  for (size_t i = 1; i < instances_.size(); ++i) {
    std::unique_ptr<CInstance> cur = std::move(instances_[i]);
    size_t j = i;
    while (j > 0 && instances_[j - 1]->depth < cur->depth) {
      instances_[j] = std::move(instances_[j - 1]);
      --j;
    }
    instances_[j] = std::move(cur);
  }
  Renumber();
}

namespace {
bool ByRoomOrder(const CInstance* a, const CInstance* b) {
  return a->index_entry.room_order < b->index_entry.room_order;
}

// The place of inst in a per-object list (ordered by list order), or the list's size.
size_t PlaceIn(const std::vector<CInstance*>& list, const CInstance* inst) {
  auto it = std::lower_bound(
      list.begin(), list.end(), inst->index_entry.list_order,
      [](const CInstance* a, uint32_t order) { return a->index_entry.list_order < order; });
  return it != list.end() && *it == inst ? size_t(it - list.begin()) : list.size();
}
}  // namespace

void CRunRoom::PlacesNear(const std::vector<CInstance*>& list, const RCollisionBox& box,
                          size_t from, size_t to, std::vector<uint32_t>& out) const {
  out.clear();
  to = std::min(to, list.size());
  if (from >= to) return;
  index_.Query(instances_, settings.width, settings.height, box, near_);
  for (const CInstance* inst : near_) {
    const size_t j = PlaceIn(list, inst);
    if (j >= from && j < to) out.push_back(uint32_t(j));
  }
  std::sort(out.begin(), out.end());
}

void CRunRoom::InstancesNear(const RCollisionBox& box, int32_t object,
                             std::vector<CInstance*>& out) const {
  index_.Query(instances_, settings.width, settings.height, box, out);
  if (object < 0) return;
  // Kept: those of the object's list, by their place in it.
  const std::vector<CInstance*>& list = DescendantInstances(object);
  auto in_list = [&](const CInstance* inst) { return PlaceIn(list, inst) < list.size(); };
  out.erase(std::remove_if(out.begin(), out.end(), [&](CInstance* i) { return !in_list(i); }),
            out.end());
  std::sort(out.begin(), out.end(), [](const CInstance* a, const CInstance* b) {
    return a->index_entry.list_order < b->index_entry.list_order;
  });
}

namespace {
// How many cells and instances a distance query may look at before walking the list of
// `targets` instances is cheaper: a look at a cell costs a fraction of a step of the walk.
size_t Budget(size_t targets) {
  return targets * 4 + 64;
}
}  // namespace

bool CRunRoom::InstancesByDistance(double x, double y, int32_t object, bool furthest,
                                   std::vector<CInstance*>& out) const {
  if (object < 0) {
    if (!index_.QueryByDistance(
            instances_, settings.width, settings.height, x, y, furthest, Budget(instances_.size()),
            [](const CInstance* inst) { return inst->IsLive(); }, out))
      return false;
    std::sort(out.begin(), out.end(), ByRoomOrder);
    return true;
  }
  const std::vector<CInstance*>& list = DescendantInstances(object);
  out.clear();
  if (list.empty()) return true;
  auto member = [&](const CInstance* inst) {
    return inst->IsLive() && PlaceIn(list, inst) < list.size();
  };
  if (!index_.QueryByDistance(instances_, settings.width, settings.height, x, y, furthest,
                              Budget(list.size()), member, out))
    return false;
  std::sort(out.begin(), out.end(), [](const CInstance* a, const CInstance* b) {
    return a->index_entry.list_order < b->index_entry.list_order;
  });
  return true;
}

const std::vector<CInstance*>& CRunRoom::ObjectInstances(int32_t object) const {
  return uint32_t(object) < by_object_.size() ? by_object_[size_t(object)] : kNoInstances;
}

const std::vector<CInstance*>& CRunRoom::DescendantInstances(int32_t object) const {
  return uint32_t(object) < by_ancestor_.size() ? by_ancestor_[size_t(object)] : kNoInstances;
}

}  // namespace bk
