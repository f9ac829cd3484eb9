/*
 * Implements the map as a pool of entries reached through blocks of pool slot numbers: position
 * pos lies in the last block whose start is not above pos, at offset pos - start. InsertAt and
 * EraseAt keep each start equal to the total size of the earlier blocks and count_ equal to the
 * total of all blocks, and they reset hint_. Freed slots are recycled through free_. Add, Replace,
 * Delete and the Find methods reduce to LowerBound or UpperBound followed by these position
 * operations.
 */
#include "datastructures/DS_Map.h"

#include <algorithm>

#include "datastructures/Support_Data_Structures.h"

namespace bk {

void CDS_Map::Clear() {
  pool_.clear();
  free_.clear();
  blocks_.clear();
  starts_.clear();
  count_ = 0;
  hint_ = 0;
}

// Requires 0 <= pos < count_. The hinted block is tried first, then starts_ is bisected; hint_ is
// mutable, so a const lookup can still update it.
int32_t CDS_Map::Slot(int32_t pos) const {
  size_t b = hint_;
  if (b >= blocks_.size() || pos < starts_[b] || pos >= starts_[b] + int32_t(blocks_[b].size())) {
    b = size_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
    hint_ = b;
  }
  return blocks_[b][size_t(pos - starts_[b])];
}

// Returns -1 when every key is smaller. Example: keys 1, 2, 2, 3 and key 2 are fewer than 8, so
// they are only scanned, giving position 1.
int32_t CDS_Map::LowerBound(const RValue& key, double precision) const {
  int32_t lo = 0, hi = count_ - 1;
  while (hi - lo + 1 >= 8) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (CompareValues(At(mid).key, key, precision) >= 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  for (int32_t i = lo; i <= hi; ++i)
    if (CompareValues(At(i).key, key, precision) >= 0) return i;
  return -1;
}

int32_t CDS_Map::UpperBound(const RValue& key, double precision) const {
  int32_t lo = 0, hi = count_ - 1;
  while (hi - lo + 1 >= 8) {
    // Rounding mid up ensures lo = mid always moves forward, so the loop ends.
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (CompareValues(At(mid).key, key, precision) <= 0)
      lo = mid;
    else
      hi = mid - 1;
  }
  // The scan runs downward so that it returns the last key not greater.
  for (int32_t i = hi; i >= lo; --i)
    if (CompareValues(At(i).key, key, precision) <= 0) return i;
  return -1;
}

int32_t CDS_Map::FirstEqual(const RValue& key, double precision) const {
  const int32_t pos = LowerBound(key, precision);
  return pos >= 0 && CompareValues(At(pos).key, key, precision) == 0 ? pos : -1;
}

void CDS_Map::InsertAt(int32_t pos, REntry entry) {
  int32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    pool_[size_t(slot)] = std::move(entry);
  } else {
    slot = int32_t(pool_.size());
    pool_.push_back(std::move(entry));
  }
  if (blocks_.empty()) {
    blocks_.emplace_back();
    starts_.push_back(0);
  }
  // The block holding pos, or the last block when appending.
  size_t b = size_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
  std::vector<int32_t>& block = blocks_[b];
  block.insert(block.begin() + (pos - starts_[b]), slot);
  for (size_t i = b + 1; i < starts_.size(); ++i) ++starts_[i];
  // Example: with max_block_ 4, a block of 5 splits into 2 and 3, and the new block starts at
  // start + 2.
  if (block.size() > size_t(max_block_)) {
    std::vector<int32_t> upper(block.begin() + max_block_ / 2, block.end());
    block.resize(size_t(max_block_ / 2));
    blocks_.insert(blocks_.begin() + ptrdiff_t(b) + 1, std::move(upper));
    starts_.insert(starts_.begin() + ptrdiff_t(b) + 1, starts_[b] + max_block_ / 2);
  }
  ++count_;
  // A split shifts block indices, so the hint could name the wrong block.
  hint_ = 0;
}

void CDS_Map::EraseAt(int32_t pos) {
  size_t b = size_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
  std::vector<int32_t>& block = blocks_[b];
  const auto it = block.begin() + (pos - starts_[b]);
  // The slot is reset to an empty entry and reused by a later insert.
  pool_[size_t(*it)] = REntry();
  free_.push_back(*it);
  block.erase(it);
  for (size_t i = b + 1; i < starts_.size(); ++i) --starts_[i];
  // Removing an empty block keeps every start distinct for the bisection.
  if (block.empty()) {
    blocks_.erase(blocks_.begin() + ptrdiff_t(b));
    starts_.erase(starts_.begin() + ptrdiff_t(b));
  }
  // When the map becomes empty, Clear also drops the pool and the free list.
  if (--count_ == 0) Clear();
  hint_ = 0;
}

void CDS_Map::Add(const RValue& key, const RValue& value, double precision) {
  // Equal keys keep their insertion order: adding 2 to keys 1, 2, 3 inserts at position 2. An
  // upper bound of -1 inserts at 0.
  InsertAt(UpperBound(key, precision) + 1, REntry{key, value});
}

bool CDS_Map::Replace(const RValue& key, const RValue& value, double precision) {
  const int32_t pos = FirstEqual(key, precision);
  if (pos < 0) return false;
  pool_[size_t(Slot(pos))].value = value;
  return true;
}

bool CDS_Map::Delete(const RValue& key, double precision) {
  const int32_t pos = FirstEqual(key, precision);
  if (pos < 0) return false;
  EraseAt(pos);
  return true;
}

const RValue* CDS_Map::FindValue(const RValue& key, double precision) const {
  const int32_t pos = FirstEqual(key, precision);
  return pos < 0 ? nullptr : &At(pos).value;
}

const RValue* CDS_Map::FindPrevious(const RValue& key, double precision) const {
  const int32_t lower = LowerBound(key, precision);
  // Example: keys 1, 3, 5 and key 4 give lower bound 2 and return 3. Key 6 gives -1 and returns
  // the last key, 5.
  const int32_t pos = (lower < 0 ? count_ : lower) - 1;
  return pos >= 0 ? &At(pos).key : nullptr;
}

const RValue* CDS_Map::FindNext(const RValue& key, double precision) const {
  // Example: keys 1, 3, 5 and key 3 give upper bound 1 and return 5.
  const int32_t pos = UpperBound(key, precision) + 1;
  return pos < count_ ? &At(pos).key : nullptr;
}

std::string CDS_Map::Write() const {
  CDSWriter w;
  w.Integer(kDSMapCode);
  w.Integer(count_);
  // All keys are written first, then all values, each in position order.
  for (int32_t i = 0; i < count_; ++i) w.Value(At(i).key);
  for (int32_t i = 0; i < count_; ++i) w.Value(At(i).value);
  return w.Hex();
}

bool CDS_Map::Read(std::string_view text) {
  std::optional<CDSReader> reader = OpenRecord(text, kDSMapCode);
  if (!reader) return false;
  const int32_t count = reader->Count(2 * kDSMinValueBytes);
  std::vector<REntry> entries(static_cast<size_t>(count));
  for (REntry& e : entries) e.key = reader->Value();
  for (REntry& e : entries) e.value = reader->Value();
  if (!reader->ok()) return false;
  // The keys stay in the order of the text, sorted or not, as an array would keep them.
  Clear();
  pool_ = std::move(entries);
  count_ = count;
  // Pool slot i holds position i. Blocks are filled to half of max_block_, so the next inserts do
  // not split at once.
  for (int32_t i = 0; i < count; i += max_block_ / 2) {
    blocks_.emplace_back();
    starts_.push_back(i);
    for (int32_t k = i; k < std::min(count, i + max_block_ / 2); ++k) blocks_.back().push_back(k);
  }
  return true;
}

}  // namespace bk
