// A table of entries addressed by small integer ids, as the game sees surfaces, textures,
// sounds and channels. A new entry takes the lowest free id (ids of removed entries are
// reused), so games that count on getting an id back after freeing one see it again.
// Ids below `first_id` are never handed out (a device keeps 0 for "none").
//
// Slot says how an entry is held: std::optional<T> by value, or std::unique_ptr<T> /
// std::shared_ptr<T> where an entry must keep its address or be shared while in use.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace bk {

template <class T, class Slot = std::optional<T>>
class TIdTable {
 public:
  explicit TIdTable(int first_id = 0) : first_id_(first_id < 0 ? 0 : first_id) {}

  // Stores a filled slot in the lowest free id at or above first_id and returns that id.
  int Add(Slot slot) {
    if (slots_.size() < size_t(first_id_)) slots_.resize(size_t(first_id_));
    for (size_t i = size_t(first_id_); i < slots_.size(); ++i) {
      if (!slots_[i]) {
        slots_[i] = std::move(slot);
        return int(i);
      }
    }
    slots_.push_back(std::move(slot));
    return int(slots_.size() - 1);
  }

  // The entry with this id; nullptr for a free or out-of-range id.
  T* Get(int id) { return Exists(id) ? &*slots_[size_t(id)] : nullptr; }
  const T* Get(int id) const { return Exists(id) ? &*slots_[size_t(id)] : nullptr; }
  // The slot itself (for sharing a std::shared_ptr entry); nullptr for a free id.
  const Slot* SlotOf(int id) const { return Exists(id) ? &slots_[size_t(id)] : nullptr; }

  bool Exists(int id) const {
    return id >= first_id_ && size_t(id) < slots_.size() && bool(slots_[size_t(id)]);
  }

  // Frees the id; the table keeps its size, so End() does not shrink.
  void Remove(int id) {
    if (id >= 0 && size_t(id) < slots_.size()) slots_[size_t(id)] = Slot{};
  }
  void Clear() { slots_.clear(); }

  // One past the highest id ever used since the last Clear.
  int End() const { return int(slots_.size()); }

  // Calls fn(id, entry) for every entry, lowest id first.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) fn(int(i), *slots_[i]);
  }
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) fn(int(i), *slots_[i]);
  }

 private:
  std::vector<Slot> slots_;
  int first_id_;
};

}  // namespace bk
