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

#include "datastructures/Support_Data_Structures.h"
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
  // The smallest (tree 0) or greatest (tree 1) priorities under each node, leaves at
  // leaves_ + position / kBucket; each tree is built on its first use. A node carries the real
  // priority itself so the walks stay inside the tree.
  struct RNode {
    double key = 0;
    int32_t pos = -1;  // -1: no element below
    int32_t string = 0;
  };
  // The best element under a node and the best of the others: when the two are not
  // within the precision, the best is the answer without a walk.
  struct RPair {
    RNode best, second;
  };
  struct RTree {
    std::vector<RPair> nodes;
    bool built = false;
  };
  RPair Merge(const RPair& l, const RPair& r, bool smallest) const {
    if (l.best.pos < 0) return r;
    if (r.best.pos < 0) return l;
    if (smallest ? NodeLess(r.best, l.best) : NodeLess(l.best, r.best))
      return RPair{r.best, BetterNode(l.best, r.second, smallest)};
    return RPair{l.best, BetterNode(l.second, r.best, smallest)};
  }
  // Each leaf stands for kBucket consecutive positions, scanned when needed.
  static constexpr size_t kBucket = 8;
  RPair BucketPair(size_t bucket, bool smallest) const;
  RNode NodeOf(int32_t pos) const {
    if (pos < 0 || pos >= Size()) return RNode();
    const RValue& p = priorities_[size_t(pos)];
    return RNode{p.Real(), pos, p.IsString() ? 1 : 0};
  }
  bool NodeLess(const RNode& a, const RNode& b) const {
    if (!a.string && !b.string) return a.key < b.key;
    return NodeLessSlow(a, b);
  }
  bool NodeLessSlow(const RNode& a, const RNode& b) const;
  const RNode& BetterNode(const RNode& a, const RNode& b, bool smallest) const {
    if (a.pos < 0) return b;
    if (b.pos < 0) return a;
    return (smallest ? NodeLess(b, a) : NodeLess(a, b)) ? b : a;
  }
  // The comparison of two elements, without reading the values of real priorities.
  int CompareNodes(const RNode& a, const RNode& b, double precision) const {
    if (!a.string && !b.string) return CompareReals(a.key, b.key, precision);
    return CompareValues(priorities_[size_t(a.pos)], priorities_[size_t(b.pos)], precision);
  }
  int32_t FirstEqualValue(const RValue& value, double precision) const;
  void BuildTree(int which) const;
  void FitTrees() const;
  void UpdateTrees(int32_t pos);
  int32_t Descend(int which, const RNode& extreme, double precision, RNode& before) const;
  int32_t ScanExtreme(bool smallest, double precision) const;
  int32_t Extreme(bool smallest, double precision) const;
  void IndexAdd(int32_t pos);
  void IndexRemove(int32_t pos);

  std::vector<RValue> values_, priorities_;
  mutable RTree trees_[2];
  mutable size_t leaves_ = 0;
  int32_t nan_count_ = 0;
  mutable std::unique_ptr<RIndex> index_;  // built on the first lookup by value
};

}  // namespace bk
