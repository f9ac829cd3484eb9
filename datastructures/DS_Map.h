// Maps: keys in ascending order with duplicates allowed, each key with its value.
//
// The entries form one sequence, in the order a sorted array would hold them: a new key goes
// after the last key that is not greater than it, and lookups find the first key not
// smaller (lower bound) and the last key not greater (upper bound) by bisecting while 8 or
// more keys remain and scanning the rest. Because equality has a tolerance, the sequence
// need not be exactly sorted, so these searches probe exactly the positions an array search
// would and give the same answers in every case.
//
// Storage: the sequence is cut into blocks of entry numbers (at most kMaxBlock each) with
// the position where each block starts, and the entries themselves sit in a pool; inserting
// moves a few integers instead of every later entry, so n adds cost about n log n.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/Variable_Class.h"

namespace bk {

class CDS_Map {
 public:
  struct REntry {
    RValue key, value;
  };

  // Blocks hold at most max_block entries (small ones let tests reach many blocks).
  explicit CDS_Map(int32_t max_block = kMaxBlock) : max_block_(std::max(max_block, 2)) {}

  int32_t Size() const { return count_; }
  void Clear();
  void Add(const RValue& key, const RValue& value, double precision);
  // The first equal key: its value replaced, removed, or found. False (or null) without one.
  bool Replace(const RValue& key, const RValue& value, double precision);
  bool Delete(const RValue& key, double precision);
  const RValue* FindValue(const RValue& key, double precision) const;
  // The key before the lower bound and the key after the upper bound; null when none.
  const RValue* FindPrevious(const RValue& key, double precision) const;
  const RValue* FindNext(const RValue& key, double precision) const;
  const RValue* First() const { return count_ ? &At(0).key : nullptr; }
  const RValue* Last() const { return count_ ? &At(count_ - 1).key : nullptr; }

  // Position of the first key not smaller than key / of the last key not greater; -1 none.
  int32_t LowerBound(const RValue& key, double precision) const;
  int32_t UpperBound(const RValue& key, double precision) const;
  const REntry& At(int32_t pos) const { return pool_[size_t(Slot(pos))]; }

  std::string Write() const;
  bool Read(std::string_view text);

  static constexpr int32_t kMaxBlock = 1024;

 private:
  int32_t Slot(int32_t pos) const;
  int32_t FirstEqual(const RValue& key, double precision) const;
  void InsertAt(int32_t pos, REntry entry);
  void EraseAt(int32_t pos);

  std::vector<REntry> pool_;
  std::vector<int32_t> free_;  // unused pool slots
  std::vector<std::vector<int32_t>> blocks_;
  std::vector<int32_t> starts_;  // position of each block's first entry
  int32_t max_block_;
  int32_t count_ = 0;
  mutable size_t hint_ = 0;  // the block of the last lookup
};

}  // namespace bk
