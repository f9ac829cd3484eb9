// The room's instance containers.
#include <algorithm>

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

CInstance* CRunRoom::AddInstanceWithId(int32_t id, int32_t object, double x, double y) {
  instances_.push_back(std::make_unique<CInstance>(&resources_, id, object, x, y));
  CInstance* inst = instances_.back().get();
  AppendToObjectLists(inst);
  by_id_[id] = inst;
  return inst;
}

CInstance* CRunRoom::AdoptInstance(std::unique_ptr<CInstance> inst) {
  instances_.push_back(std::move(inst));
  CInstance* added = instances_.back().get();
  AppendToObjectLists(added);
  by_id_[added->id] = added;
  return added;
}

void CRunRoom::RebuildObjectLists() {
  for (auto& list : by_object_) list.clear();
  for (auto& list : by_ancestor_) list.clear();
  for (auto& inst : instances_) AppendToObjectLists(inst.get());
}

void CRunRoom::RemoveDestroyed() {
  auto first = std::remove_if(instances_.begin(), instances_.end(),
                              [](const std::unique_ptr<CInstance>& i) { return i->destroyed; });
  if (first == instances_.end()) return;
  instances_.erase(first, instances_.end());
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
  RebuildObjectLists();
}

void CRunRoom::SortByDepth() {
  bool sorted = true;
  for (size_t i = 1; i < instances_.size() && sorted; ++i)
    if (instances_[i]->depth > instances_[i - 1]->depth) sorted = false;
  if (sorted) return;
  // Insertion sort: an instance moves forward only past strictly smaller depths.
  for (size_t i = 1; i < instances_.size(); ++i) {
    std::unique_ptr<CInstance> cur = std::move(instances_[i]);
    size_t j = i;
    while (j > 0 && instances_[j - 1]->depth < cur->depth) {
      instances_[j] = std::move(instances_[j - 1]);
      --j;
    }
    instances_[j] = std::move(cur);
  }
}

const std::vector<CInstance*>& CRunRoom::ObjectInstances(int32_t object) const {
  return uint32_t(object) < by_object_.size() ? by_object_[size_t(object)] : kNoInstances;
}

const std::vector<CInstance*>& CRunRoom::DescendantInstances(int32_t object) const {
  return uint32_t(object) < by_ancestor_.size() ? by_ancestor_[size_t(object)] : kNoInstances;
}

}  // namespace bk
