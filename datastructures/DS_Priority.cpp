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
    : values_(o.values_),
      priorities_(o.priorities_),
      min_(o.min_),
      max_(o.max_),
      leaves_(o.leaves_),
      nan_count_(o.nan_count_) {}

CDS_Priority& CDS_Priority::operator=(const CDS_Priority& o) {
  if (this != &o) {
    values_ = o.values_;
    priorities_ = o.priorities_;
    min_ = o.min_;
    max_ = o.max_;
    leaves_ = o.leaves_;
    nan_count_ = o.nan_count_;
    index_.reset();
  }
  return *this;
}

CDS_Priority::CDS_Priority() = default;
CDS_Priority::~CDS_Priority() = default;

void CDS_Priority::Clear() {
  values_.clear();
  priorities_.clear();
  min_.clear();
  max_.clear();
  leaves_ = 0;
  nan_count_ = 0;
  index_.reset();
}

int32_t CDS_Priority::Better(int32_t a, int32_t b, bool smallest) const {
  if (a < 0) return b;
  if (b < 0) return a;
  const RValue& pa = priorities_[size_t(a)];
  const RValue& pb = priorities_[size_t(b)];
  return (smallest ? ExactlyLess(pb, pa) : ExactlyLess(pa, pb)) ? b : a;
}

void CDS_Priority::UpdateTree(int32_t pos) {
  size_t i = leaves_ + size_t(pos);
  min_[i] = max_[i] = pos < Size() ? pos : -1;
  for (i /= 2; i >= 1; i /= 2) {
    min_[i] = Better(min_[2 * i], min_[2 * i + 1], true);
    max_[i] = Better(max_[2 * i], max_[2 * i + 1], false);
  }
}

void CDS_Priority::RebuildTree() {
  leaves_ = 1;
  while (leaves_ < values_.size()) leaves_ *= 2;
  min_.assign(2 * leaves_, -1);
  max_.assign(2 * leaves_, -1);
  for (size_t p = 0; p < values_.size(); ++p) min_[leaves_ + p] = max_[leaves_ + p] = int32_t(p);
  for (size_t i = leaves_ - 1; i >= 1; --i) {
    min_[i] = Better(min_[2 * i], min_[2 * i + 1], true);
    max_[i] = Better(max_[2 * i], max_[2 * i + 1], false);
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
  if (values_.size() > leaves_)
    RebuildTree();
  else
    UpdateTree(Size() - 1);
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
  if (pos != last) {
    IndexAdd(pos);
    UpdateTree(pos);
  }
  UpdateTree(last);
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
  UpdateTree(pos);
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

int32_t CDS_Priority::FirstWithin(const RValue& extreme, bool smallest, double precision) const {
  const std::vector<int32_t>& tree = smallest ? min_ : max_;
  size_t i = 1;
  while (i < leaves_) {
    i *= 2;
    const int32_t left = tree[i];
    const int c = left < 0 ? 0 : CompareValues(priorities_[size_t(left)], extreme, precision);
    if (left < 0 || (smallest ? c > 0 : c < 0)) ++i;
  }
  return int32_t(i - leaves_);
}

int32_t CDS_Priority::RangeBest(int32_t from, int32_t to, bool smallest) const {
  const std::vector<int32_t>& tree = smallest ? min_ : max_;
  int32_t best = -1;
  for (size_t l = leaves_ + size_t(from), r = leaves_ + size_t(to); l < r; l /= 2, r /= 2) {
    if (l & 1) best = Better(best, tree[l++], smallest);
    if (r & 1) best = Better(best, tree[--r], smallest);
  }
  return best;
}

int32_t CDS_Priority::Extreme(bool smallest, double precision) const {
  if (Size() == 0) return -1;
  if (nan_count_ > 0) return ScanExtreme(smallest, precision);
  const RValue& extreme = priorities_[size_t((smallest ? min_ : max_)[1])];
  const int32_t first = FirstWithin(extreme, smallest, precision);
  if (first == 0) return 0;
  // The scan keeps the first element within the precision of the extreme unless the
  // best element before it was within the precision of that element as well.
  const int32_t before = RangeBest(0, first, smallest);
  const int c = CompareValues(priorities_[size_t(before)], priorities_[size_t(first)], precision);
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
  RebuildTree();
  return true;
}

}  // namespace bk
