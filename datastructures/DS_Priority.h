// Priority queues: values with priorities, unsorted, in insertion order except where a
// removal moved the last element into the removed one's place.
//
// The minimum is the element an array scan finds that keeps the lowest position among equal
// priorities (and the maximum likewise). A tree over the positions gives the exact extreme
// and the first position within the precision of it in log n steps; that is the scan's
// answer unless some earlier priority lies within the precision of that element too (only
// possible for priorities closer than the precision that are not all equal, or NaN), and
// then the queue is scanned as an array would be. Looking up a value (change, find or
// delete by value) builds an index of the values on first use and keeps it up to date.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "script/Variable_Class.h"

namespace bk {

class CDS_Priority {
 public:
  CDS_Priority();
  CDS_Priority(const CDS_Priority& o);
  CDS_Priority& operator=(const CDS_Priority& o);
  ~CDS_Priority();

  int32_t Size() const { return int32_t(values_.size()); }
  void Clear();
  void Add(const RValue& value, const RValue& priority);
  // The first element whose value is equal: its priority changed or given, or removed.
  bool ChangePriority(const RValue& value, const RValue& priority, double precision);
  const RValue* FindPriority(const RValue& value, double precision) const;
  bool DeleteValue(const RValue& value, double precision);
  // The position of the smallest / greatest priority, lowest position first among equal
  // ones; -1 when empty.
  int32_t MinPosition(double precision) const;
  int32_t MaxPosition(double precision) const;
  void DeleteAt(int32_t pos);
  const RValue& ValueAt(int32_t pos) const { return values_[size_t(pos)]; }
  const RValue& PriorityAt(int32_t pos) const { return priorities_[size_t(pos)]; }

  std::string Write() const;
  bool Read(std::string_view text);

 private:
  struct RIndex;
  int32_t FirstEqualValue(const RValue& value, double precision) const;
  int32_t Better(int32_t a, int32_t b, bool smallest) const;
  void UpdateTree(int32_t pos);
  void RebuildTree();
  int32_t FirstWithin(const RValue& extreme, bool smallest, double precision) const;
  int32_t RangeBest(int32_t from, int32_t to, bool smallest) const;
  int32_t ScanExtreme(bool smallest, double precision) const;
  int32_t Extreme(bool smallest, double precision) const;
  void IndexAdd(int32_t pos);
  void IndexRemove(int32_t pos);

  std::vector<RValue> values_, priorities_;
  // Positions of the smallest and greatest priority under each node; leaves at leaves_+pos.
  std::vector<int32_t> min_, max_;
  size_t leaves_ = 0;
  int32_t nan_count_ = 0;
  mutable std::unique_ptr<RIndex> index_;  // built on the first lookup by value
};

}  // namespace bk
