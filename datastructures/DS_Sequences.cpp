/*
 * Implements stacks, queues and lists over vectors of values, together with their text records.
 * Stacks and lists share the helpers below: a record is the kind's code, the count, then each
 * value, written by CDSWriter and returned as hex. Reading goes through OpenRecord and a temporary
 * vector, so a failed read leaves the structure as it was. A queue's record puts the tail and head
 * before the slots. Sorting a list picks a stable sort or an exchange sort, depending on
 * ComparisonIsConsistent.
 */
#include "datastructures/DS_Sequences.h"

#include <algorithm>

#include "datastructures/Support_Data_Structures.h"
#include "script/Function_Math.h"

namespace bk {

namespace {

// Reads count values after the count; false when the record cannot hold them.
bool ReadValues(CDSReader& reader, std::vector<RValue>& out) {
  const int32_t count = reader.Count(kDSMinValueBytes);
  out.clear();
  out.reserve(size_t(count));
  // The loop stops at the first failed read, and ok() is checked once at the end, so a short
  // record yields false rather than a partial list.
  for (int32_t i = 0; i < count && reader.ok(); ++i) out.push_back(reader.Value());
  return reader.ok();
}

std::string WriteValues(int32_t code, const std::vector<RValue>& items) {
  CDSWriter w;
  w.Integer(code);
  w.Integer(int32_t(items.size()));
  for (const RValue& v : items) w.Value(v);
  return w.Hex();
}

// Parses into a local vector and moves it in only on success, so items keeps its old contents on
// any failure.
bool ReadValuesRecord(std::string_view text, int32_t code, std::vector<RValue>& items) {
  std::optional<CDSReader> reader = OpenRecord(text, code);
  std::vector<RValue> read;
  if (!reader || !ReadValues(*reader, read)) return false;
  items = std::move(read);
  return true;
}

}  // namespace

RValue CDS_Stack::Pop() {
  if (items_.empty()) return RValue();
  RValue v = std::move(items_.back());
  items_.pop_back();
  return v;
}

std::string CDS_Stack::Write() const {
  return WriteValues(kDSStackCode, items_);
}
bool CDS_Stack::Read(std::string_view text) {
  return ReadValuesRecord(text, kDSStackCode, items_);
}

void CDS_Queue::Clear() {
  slots_.clear();
  head_ = tail_ = 0;
}

void CDS_Queue::Enqueue(const RValue& v) {
  // Growth happens only at the end of the array, even when dequeues have freed slots at the front.
  // For example, the 17th enqueue into a fresh queue resizes it from 16 to 32 slots.
  if (size_t(tail_) == slots_.size()) slots_.resize(slots_.size() + 16);
  slots_[size_t(tail_++)] = v;
}

RValue CDS_Queue::Dequeue() {
  if (head_ >= tail_) return RValue();
  RValue v = std::move(slots_[size_t(head_++)]);
  // Example: head 17 and tail 30 give 34 > 30, so the 13 live elements move to slots 0..12 and
  // tail becomes 13. The array keeps its size.
  if (head_ >= 17 && 2 * head_ > tail_) {
    std::move(slots_.begin() + head_, slots_.begin() + tail_, slots_.begin());
    // Only slots from the new tail up to the old tail need clearing. Slots below the new tail were
    // overwritten by the move, and slots at or above the old tail were already dead.
    for (int32_t i = tail_ - head_; i < tail_; ++i) slots_[size_t(i)].Clear();
    tail_ -= head_;
    head_ = 0;
  }
  return v;
}

std::string CDS_Queue::Write() const {
  CDSWriter w;
  w.Integer(kDSQueueCode);
  // The order here (tail, head, then the slot count and slots) is the order Read expects.
  w.Integer(tail_);
  w.Integer(head_);
  w.Integer(int32_t(slots_.size()));
  for (const RValue& v : slots_) w.Value(v);
  return w.Hex();
}

bool CDS_Queue::Read(std::string_view text) {
  std::optional<CDSReader> reader = OpenRecord(text, kDSQueueCode);
  if (!reader) return false;
  const int32_t tail = reader->Integer(), head = reader->Integer();
  std::vector<RValue> slots;
  if (!ReadValues(*reader, slots)) return false;
  // A head or tail outside the array would make later calls read beyond it.
  if (head < 0 || head > tail || size_t(tail) > slots.size()) return false;
  slots_ = std::move(slots);
  head_ = head;
  tail_ = tail;
  return true;
}

void CDS_List::Insert(int32_t pos, const RValue& v) {
  // A position equal to the size appends.
  if (pos < 0 || pos > Size()) return;
  items_.insert(items_.begin() + pos, v);
}

void CDS_List::Replace(int32_t pos, const RValue& v) {
  if (pos >= 0 && pos < Size()) items_[size_t(pos)] = v;
}

void CDS_List::Delete(int32_t pos) {
  if (pos >= 0 && pos < Size()) items_.erase(items_.begin() + pos);
}

int32_t CDS_List::FindIndex(const RValue& v, double precision) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (CompareValues(items_[i], v, precision) == 0) return int32_t(i);
  return -1;
}

RValue CDS_List::FindValue(int32_t pos) const {
  return pos >= 0 && pos < Size() ? items_[size_t(pos)] : RValue();
}

bool ComparisonIsConsistent(const std::vector<RValue>& values, double precision) {
  std::vector<double> reals;
  for (const RValue& v : values) {
    if (!v.IsReal()) continue;
    if (IsNaNValue(v)) return false;
    reals.push_back(v.RawReal());
  }
  std::sort(reals.begin(), reals.end());
  size_t run = 0;
  for (size_t i = 1; i < reals.size(); ++i) {
    if (CompareReals(reals[i - 1], reals[i], precision) != 0) {
      run = i;
    } else if (CompareReals(reals[run], reals[i], precision) != 0) {
      return false;
    }
  }
  return true;
}

void CDS_List::Sort(bool ascending, double precision) {
  auto cmp = [precision](const RValue& a, const RValue& b) {
    return CompareValues(a, b, precision);
  };
  if (ComparisonIsConsistent(items_, precision)) {
    if (ascending) {
      std::stable_sort(items_.begin(), items_.end(),
                       [&](const RValue& a, const RValue& b) { return cmp(a, b) < 0; });
    } else {
      // Reversing first, then stable-sorting with a strict greater-than, leaves equal values in
      // the reverse of their earlier order.
      std::reverse(items_.begin(), items_.end());
      std::stable_sort(items_.begin(), items_.end(),
                       [&](const RValue& a, const RValue& b) { return cmp(a, b) > 0; });
    }
    return;
  }
  // Insertion by adjacent swaps. Ascending stops on equal neighbours, so they keep their order.
  // Descending swaps them, because only a strictly greater left neighbour stops the walk.
  for (size_t i = 1; i < items_.size(); ++i)
    for (size_t j = i; j > 0; --j) {
      const int c = cmp(items_[j - 1], items_[j]);
      if (ascending ? c <= 0 : c > 0) break;
      std::swap(items_[j - 1], items_[j]);
    }
}

void CDS_List::Shuffle(ScriptState& state) {
  const int32_t n = Size();
  // Makes 8n swaps of two random positions, drawing 16n numbers from the generator. An empty list
  // draws none, and a pair with a == b changes nothing.
  for (int64_t k = 0; k < int64_t(8) * n; ++k) {
    const int32_t a = RandomBelow(state, n);
    const int32_t b = RandomBelow(state, n);
    std::swap(items_[size_t(a)], items_[size_t(b)]);
  }
}

std::string CDS_List::Write() const {
  return WriteValues(kDSListCode, items_);
}
bool CDS_List::Read(std::string_view text) {
  return ReadValuesRecord(text, kDSListCode, items_);
}

}  // namespace bk
