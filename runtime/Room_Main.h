// The run-time copy of a room: its settings (copied from the definition when entered, then
// changed by the game), the live instance list, the deactivated list and the two kinds of
// per-object list. The room owns its instances.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "resources/Resource_Tables.h"
#include "runtime/Instance_Class.h"
#include "runtime/Spatial_Index.h"

namespace bk {

class CRunRoom {
 public:
  // A room with the settings, layers, views and tiles of `definition` and no instances.
  CRunRoom(const GameResources& resources, const CRoom& definition);
  CRunRoom(const CRunRoom&) = delete;
  CRunRoom& operator=(const CRunRoom&) = delete;

  CRoom settings;  // instances and per-object tables of the definition are left empty

  // The next id from the game-wide counter; appended to every list; no event performed.
  CInstance* AddInstance(int32_t& last_id, int32_t object, double x, double y);
  // An instance with a given id (the room definition's instances, carried copies).
  CInstance* AddInstanceWithId(int32_t id, int32_t object, double x, double y);
  // Takes an instance made elsewhere (a loaded game's) into the live list and its lists.
  CInstance* AdoptInstance(std::unique_ptr<CInstance> inst);
  // Call after an instance's id changed (a copy taking over another instance's id).
  void IdChanged(CInstance* inst, int32_t old_id) {
    auto it = by_id_.find(old_id);
    if (it != by_id_.end() && it->second == inst) by_id_.erase(it);
    by_id_[inst->id] = inst;
  }
  // Frees destroyed instances (order kept) and rebuilds the per-object lists if any went.
  void RemoveDestroyed();
  // Moves instances between the live and deactivated lists by their flag.
  void ApplyActivation();
  // Highest depth first; equal depths keep their order.
  void SortByDepth();
  void RebuildObjectLists();

  int32_t InstanceCount() const { return int32_t(instances_.size()); }
  CInstance* InstanceAt(int32_t i) const {
    return uint32_t(i) < instances_.size() ? instances_[size_t(i)].get() : nullptr;
  }
  // The instances of exactly this object (in creation order between rebuilds).
  const std::vector<CInstance*>& ObjectInstances(int32_t object) const;
  // The instances of this object and of every object descending from it.
  const std::vector<CInstance*>& DescendantInstances(int32_t object) const;
  const std::vector<std::unique_ptr<CInstance>>& Deactivated() const { return deactivated_; }
  // The instances whose box overlaps `box`, found through the spatial index: with object < 0
  // those of the room list in its order, else those of DescendantInstances(object) in that
  // list's order. Destroyed and deactivated instances are included, as the lists hold them.
  void InstancesNear(const RCollisionBox& box, int32_t object, std::vector<CInstance*>& out) const;
  // The live instances of the room list (object < 0) or of DescendantInstances(object) that
  // could be the nearest to (x, y) (furthest: the furthest from it) by their position, every
  // one that could tie included, in that list's order. False when the spatial index cannot
  // tell cheaply; the caller then walks the list.
  bool InstancesByDistance(double x, double y, int32_t object, bool furthest,
                           std::vector<CInstance*>& out) const;
  // The places j, from <= j < to, in `list` (one of the per-object lists) of the instances
  // whose box overlaps `box`, ascending.
  void PlacesNear(const std::vector<CInstance*>& list, const RCollisionBox& box, size_t from,
                  size_t to, std::vector<uint32_t>& out) const;
  // The instance of the room with this id, live or deactivated, the newest when a
  // destroyed namesake is still in the list; null when none.
  CInstance* FindById(int32_t id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
  }

 private:
  void AppendToObjectLists(CInstance* inst);
  void Append(std::unique_ptr<CInstance> inst);
  // Numbers the room list in order.
  void Renumber();
  const GameResources& resources_;
  std::vector<std::unique_ptr<CInstance>> instances_;
  std::vector<std::unique_ptr<CInstance>> deactivated_;
  std::vector<std::vector<CInstance*>> by_object_;
  std::vector<std::vector<CInstance*>> by_ancestor_;
  std::unordered_map<int32_t, CInstance*> by_id_;
  // The next place in the order the per-object lists keep.
  uint32_t next_list_order_ = 0;
  mutable CSpatialIndex index_;
  mutable std::vector<CInstance*> near_;  // PlacesNear's candidates
};

// The rooms of a running game: a state per room (made on the first visit, kept while the
// room is persistent), the room being played, and the persistent instances carried from the
// room being left into the next one.
struct RRoomStates {
  std::vector<std::unique_ptr<CRunRoom>> slots;
  CRunRoom* current = nullptr;
  std::vector<std::unique_ptr<CInstance>> carried;

  // Forgets every room: `count` empty slots, no current room, nothing carried.
  void Reset(size_t count = 0) {
    current = nullptr;
    slots.clear();
    slots.resize(count);
    carried.clear();
  }
  bool Visited(int32_t index) const {
    return uint32_t(index) < slots.size() && slots[size_t(index)] != nullptr;
  }
  // The slot of a room (index >= 0), the table grown to hold it.
  std::unique_ptr<CRunRoom>& Slot(int32_t index) {
    if (slots.size() < size_t(index) + 1) slots.resize(size_t(index) + 1);
    return slots[size_t(index)];
  }
};

}  // namespace bk
