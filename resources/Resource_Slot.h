// The table of one resource kind: an array of objects, null for an empty slot, and an
// array of names of the same length. A resource's index is its slot, so indices may have
// gaps; -1 means none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bk {

// An owned resource that copies deeply, so tables and whole games can be copied in tests
// while each record keeps a fixed address for the run.
template <class T>
class Owned {
 public:
  Owned() = default;
  explicit Owned(std::unique_ptr<T> p) : p_(std::move(p)) {}
  Owned(const Owned& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;

  T* get() const { return p_.get(); }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return bool(p_); }
  void reset(std::unique_ptr<T> p = nullptr) { p_ = std::move(p); }

 private:
  std::unique_ptr<T> p_;
};

template <class T>
struct ResourceTable {
  std::vector<Owned<T>> items;
  std::vector<std::string> names;

  int32_t Count() const { return int32_t(items.size()); }
  // The resource at index, or null for an empty slot or an index outside the table.
  T* Get(int32_t index) const {
    return index >= 0 && index < Count() ? items[size_t(index)].get() : nullptr;
  }
  bool Exists(int32_t index) const { return Get(index) != nullptr; }
  void Clear() {
    items.clear();
    names.clear();
  }
  // Count empty slots.
  void Resize(size_t count) {
    items.resize(count);
    names.resize(count);
  }
  T& Add(std::string name, T value = T()) {
    items.emplace_back(std::make_unique<T>(std::move(value)));
    names.push_back(std::move(name));
    return *items.back();
  }
  void AddEmpty() { Resize(items.size() + 1); }
  // The index of the first resource with this exact name, or -1.
  int32_t Find(const std::string& name) const {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] && names[i] == name) return int32_t(i);
    return -1;
  }
};

}  // namespace bk
