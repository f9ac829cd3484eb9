// Stacks, queues and lists: plain arrays of values.
//
// A queue keeps its whole internal array, as its text form shows it: the live elements are
// head .. tail-1, the array grows 16 slots at a time, and after a dequeue that leaves head at
// 17 or more and above half of tail the live elements move to the front. Dead slots hold the
// real 0.
//
// A list sorts stably ascending; descending it puts equal values in reverse order. Where
// the tolerance makes the comparison inconsistent (a chain of values each within the
// precision of the next, or a NaN), the list is sorted by adjacent exchanges instead, whose
// result is the one games were written against. Shuffles draw from the game's generator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/Script_State.h"
#include "script/Variable_Class.h"

namespace bk {

class CDS_Stack {
 public:
  int32_t Size() const { return int32_t(items_.size()); }
  void Clear() { items_.clear(); }
  void Push(const RValue& v) { items_.push_back(v); }
  // The top value, removed by Pop; the real 0 when empty.
  RValue Pop();
  RValue Top() const { return items_.empty() ? RValue() : items_.back(); }
  const std::vector<RValue>& Items() const { return items_; }  // bottom first
  std::string Write() const;
  // False (and the stack unchanged) for a text that is not a stack's record.
  bool Read(std::string_view text);

 private:
  std::vector<RValue> items_;
};

class CDS_Queue {
 public:
  int32_t Size() const { return tail_ - head_; }
  void Clear();
  void Enqueue(const RValue& v);
  RValue Dequeue();
  RValue Head() const { return Size() > 0 ? slots_[size_t(head_)] : RValue(); }
  RValue Tail() const { return Size() > 0 ? slots_[size_t(tail_ - 1)] : RValue(); }
  int32_t HeadIndex() const { return head_; }
  int32_t TailIndex() const { return tail_; }
  const std::vector<RValue>& Slots() const { return slots_; }  // size = capacity
  std::string Write() const;
  bool Read(std::string_view text);

 private:
  std::vector<RValue> slots_;
  int32_t head_ = 0, tail_ = 0;
};

class CDS_List {
 public:
  int32_t Size() const { return int32_t(items_.size()); }
  void Clear() { items_.clear(); }
  void Add(const RValue& v) { items_.push_back(v); }
  // Each does nothing for a position outside its range (0..count for insert).
  void Insert(int32_t pos, const RValue& v);
  void Replace(int32_t pos, const RValue& v);
  void Delete(int32_t pos);
  int32_t FindIndex(const RValue& v, double precision) const;
  RValue FindValue(int32_t pos) const;
  void Sort(bool ascending, double precision);
  void Shuffle(ScriptState& state);
  const std::vector<RValue>& Items() const { return items_; }
  std::string Write() const;
  bool Read(std::string_view text);

 private:
  std::vector<RValue> items_;
};

// True when equality within the precision is transitive over these values (so any stable
// sort gives the exchange sort's result): no NaN, and every run of reals that are each
// within the precision of the next lies within the precision as a whole.
bool ComparisonIsConsistent(const std::vector<RValue>& values, double precision);

}  // namespace bk
