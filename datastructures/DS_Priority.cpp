#include "datastructures/DS_Priority.h"

#include <algorithm>

#include "datastructures/Support_Data_Structures.h"

namespace bk {

namespace {
// Below this size a lookup by value scans instead of building the index.
constexpr int32_t kIndexFrom = 32;

struct RProbe {
  const RValue& value;
  double precision;
};
struct RIndexLess {
  using is_transparent = void;
  bool operator()(const RValue& a, const RValue& b) const { return ExactlyLess(a, b); }
  bool operator()(const RValue& a, const RProbe& p) const {
    return CompareValues(a, p.value, p.precision) < 0;
  }
  bool operator()(const RProbe& p, const RValue& a) const {
    return CompareValues(a, p.value, p.precision) > 0;
  }
};
}  // namespace

// The positions of each value; NaN values are never equal to anything and stay out.
struct CDS_Priority::RIndex {
  std::map<RValue, std::set<int32_t>, RIndexLess> positions;
};

CDS_Priority::CDS_Priority(const CDS_Priority& o)
    : values_(o.values_), priorities_(o.priorities_), nan_count_(o.nan_count_) {}

CDS_Priority& CDS_Priority::operator=(const CDS_Priority& o) {
  if (this != &o) {
    values_ = o.values_;
    priorities_ = o.priorities_;
    nan_count_ = o.nan_count_;
    trees_[0] = trees_[1] = RTree();
    leaves_ = 0;
    index_.reset();
  }
  return *this;
}

CDS_Priority::CDS_Priority() = default;
CDS_Priority::~CDS_Priority() = default;

void CDS_Priority::Clear() {
  values_.clear();
  priorities_.clear();
  trees_[0] = trees_[1] = RTree();
  leaves_ = 0;
  nan_count_ = 0;
  index_.reset();
}

bool CDS_Priority::NodeLessSlow(const RNode& a, const RNode& b) const {
  if (a.string != b.string) return !a.string;
  return priorities_[size_t(a.pos)].String() < priorities_[size_t(b.pos)].String();
}

CDS_Priority::RPair CDS_Priority::BucketPair(size_t bucket, bool smallest) const {
  RPair pair;
  const size_t end = std::min(values_.size(), (bucket + 1) * kBucket);
  for (size_t p = bucket * kBucket; p < end; ++p)
    pair = Merge(pair, RPair{NodeOf(int32_t(p)), RNode()}, smallest);
  return pair;
}

void CDS_Priority::BuildTree(int which) const {
  const bool smallest = which == 0;
  std::vector<RPair>& t = trees_[which].nodes;
  t.assign(2 * leaves_, RPair());
  for (size_t b = 0; b < leaves_; ++b) t[leaves_ + b] = BucketPair(b, smallest);
  for (size_t i = leaves_ - 1; i >= 1; --i) t[i] = Merge(t[2 * i], t[2 * i + 1], smallest);
  trees_[which].built = true;
}

// Grows the leaves to hold every position, rebuilding the trees already in use.
void CDS_Priority::FitTrees() const {
  if (values_.size() <= leaves_ * kBucket && leaves_ > 0) return;
  leaves_ = 1;
  while (leaves_ * kBucket < values_.size()) leaves_ *= 2;
  for (int which = 0; which < 2; ++which)
    if (trees_[which].built) BuildTree(which);
}

// The priority at pos changed (or pos was emptied). Above a node that keeps its element,
// unless that element is pos, nothing changes.
void CDS_Priority::UpdateTrees(int32_t pos) {
  for (int which = 0; which < 2; ++which) {
    if (!trees_[which].built) continue;
    std::vector<RPair>& t = trees_[which].nodes;
    size_t i = leaves_ + size_t(pos) / kBucket;
    t[i] = BucketPair(size_t(pos) / kBucket, which == 0);
    for (i /= 2; i >= 1; i /= 2) {
      const RPair merged = Merge(t[2 * i], t[2 * i + 1], which == 0);
      if (merged.best.pos == t[i].best.pos && merged.second.pos == t[i].second.pos &&
          merged.best.pos != pos && merged.second.pos != pos)
        break;
      t[i] = merged;
    }
  }
}

void CDS_Priority::IndexAdd(int32_t pos) {
  const RValue& v = values_[size_t(pos)];
  if (index_ && !IsNaNValue(v)) index_->positions[v].insert(pos);
}

void CDS_Priority::IndexRemove(int32_t pos) {
  const RValue& v = values_[size_t(pos)];
  if (!index_ || IsNaNValue(v)) return;
  auto it = index_->positions.find(v);
  if (it == index_->positions.end()) return;
  it->second.erase(pos);
  if (it->second.empty()) index_->positions.erase(it);
}

void CDS_Priority::Add(const RValue& value, const RValue& priority) {
  values_.push_back(value);
  priorities_.push_back(priority);
  nan_count_ += IsNaNValue(priority);
  if (values_.size() > leaves_ * kBucket)
    FitTrees();
  else
    UpdateTrees(Size() - 1);
  IndexAdd(Size() - 1);
}

void CDS_Priority::DeleteAt(int32_t pos) {
  const int32_t last = Size() - 1;
  nan_count_ -= IsNaNValue(priorities_[size_t(pos)]);
  IndexRemove(pos);
  if (pos != last) {
    IndexRemove(last);
    values_[size_t(pos)] = std::move(values_[size_t(last)]);
    priorities_[size_t(pos)] = std::move(priorities_[size_t(last)]);
  }
  values_.pop_back();
  priorities_.pop_back();
  // The emptied leaf first, so no node refers to a position past the end.
  UpdateTrees(last);
  if (pos != last) {
    IndexAdd(pos);
    UpdateTrees(pos);
  }
}

int32_t CDS_Priority::FirstEqualValue(const RValue& value, double precision) const {
  if (Size() < kIndexFrom && !index_) {
    for (int32_t i = 0; i < Size(); ++i)
      if (CompareValues(values_[size_t(i)], value, precision) == 0) return i;
    return -1;
  }
  if (!index_) {
    index_ = std::make_unique<RIndex>();
    for (int32_t i = 0; i < Size(); ++i)
      if (!IsNaNValue(values_[size_t(i)])) index_->positions[values_[size_t(i)]].insert(i);
  }
  // Equal values form one run in the exact order, starting at the first not smaller.
  int32_t first = -1;
  for (auto it = index_->positions.lower_bound(RProbe{value, precision});
       it != index_->positions.end() && CompareValues(it->first, value, precision) == 0; ++it) {
    const int32_t pos = *it->second.begin();
    if (first < 0 || pos < first) first = pos;
  }
  return first;
}

bool CDS_Priority::ChangePriority(const RValue& value, const RValue& priority, double precision) {
  const int32_t pos = FirstEqualValue(value, precision);
  if (pos < 0) return false;
  nan_count_ += int32_t(IsNaNValue(priority)) - int32_t(IsNaNValue(priorities_[size_t(pos)]));
  priorities_[size_t(pos)] = priority;
  UpdateTrees(pos);
  return true;
}

const RValue* CDS_Priority::FindPriority(const RValue& value, double precision) const {
  const int32_t pos = FirstEqualValue(value, precision);
  return pos < 0 ? nullptr : &priorities_[size_t(pos)];
}

bool CDS_Priority::DeleteValue(const RValue& value, double precision) {
  const int32_t pos = FirstEqualValue(value, precision);
  if (pos < 0) return false;
  DeleteAt(pos);
  return true;
}

int32_t CDS_Priority::ScanExtreme(bool smallest, double precision) const {
  int32_t best = 0;
  for (int32_t i = 1; i < Size(); ++i) {
    const int c = CompareValues(priorities_[size_t(i)], priorities_[size_t(best)], precision);
    if (smallest ? c < 0 : c > 0) best = i;
  }
  return best;
}

// The first position whose priority is within the precision of the extreme, and in
// `before` the extreme of the positions before it (no element when there are none).
int32_t CDS_Priority::Descend(int which, const RNode& extreme, double precision,
                              RNode& before) const {
  const bool smallest = which == 0;
  const std::vector<RPair>& t = trees_[which].nodes;
  before = RNode();
  size_t i = 1;
  while (i < leaves_) {
    i *= 2;
    const RNode& left = t[i].best;
    if (left.pos >= 0) {
      const int c = CompareNodes(left, extreme, precision);
      if (smallest ? c <= 0 : c >= 0) continue;
    }
    before = BetterNode(before, left, smallest);
    ++i;
  }
  // The bucket holds such a position; the ones before it count for `before`.
  const size_t end = std::min(values_.size(), (i - leaves_ + 1) * kBucket);
  for (size_t p = (i - leaves_) * kBucket; p < end; ++p) {
    const RNode node = NodeOf(int32_t(p));
    const int c = CompareNodes(node, extreme, precision);
    if (smallest ? c <= 0 : c >= 0) return int32_t(p);
    before = BetterNode(before, node, smallest);
  }
  return int32_t(end) - 1;
}

int32_t CDS_Priority::Extreme(bool smallest, double precision) const {
  if (Size() == 0) return -1;
  if (nan_count_ > 0) return ScanExtreme(smallest, precision);
  const int which = smallest ? 0 : 1;
  FitTrees();
  if (!trees_[which].built) BuildTree(which);
  const RPair& root = trees_[which].nodes[1];
  const RNode extreme = root.best;
  if (root.second.pos < 0) return root.best.pos;
  // Every other priority lies beyond the second best: when that is outside the
  // precision, the best is the only candidate.
  const int beyond = CompareNodes(root.second, extreme, precision);
  if (smallest ? beyond > 0 : beyond < 0) return root.best.pos;
  RNode before;
  const int32_t first = Descend(which, extreme, precision, before);
  if (before.pos < 0) return first;
  // The scan keeps the first element within the precision of the extreme unless the
  // best element before it was within the precision of that element as well.
  const int c = CompareNodes(before, NodeOf(first), precision);
  if (smallest ? c > 0 : c < 0) return first;
  return ScanExtreme(smallest, precision);
}

int32_t CDS_Priority::MinPosition(double precision) const {
  return Extreme(true, precision);
}
int32_t CDS_Priority::MaxPosition(double precision) const {
  return Extreme(false, precision);
}

std::string CDS_Priority::Write() const {
  CDSWriter w;
  w.Integer(kDSPriorityCode);
  w.Integer(Size());
  for (const RValue& p : priorities_) w.Value(p);
  for (const RValue& v : values_) w.Value(v);
  return w.Hex();
}

bool CDS_Priority::Read(std::string_view text) {
  std::optional<CDSReader> reader = OpenRecord(text, kDSPriorityCode);
  if (!reader) return false;
  const int32_t count = reader->Count(2 * kDSMinValueBytes);
  std::vector<RValue> priorities, values;
  for (int32_t i = 0; i < count && reader->ok(); ++i) priorities.push_back(reader->Value());
  for (int32_t i = 0; i < count && reader->ok(); ++i) values.push_back(reader->Value());
  if (!reader->ok()) return false;
  Clear();
  values_ = std::move(values);
  priorities_ = std::move(priorities);
  for (const RValue& p : priorities_) nan_count_ += IsNaNValue(p);
  return true;
}

}  // namespace bk
