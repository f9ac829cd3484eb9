// Straight array versions of the data structure algorithms, written as plainly as possible:
// sorted key arrays searched by bisection and scanning, an unsorted priority array scanned
// for its extremes, an exchange sort for lists, the queue's internal array with its
// compaction, and grid loops. The differential tests run the same operations on these and
// on the real structures and compare them after every operation.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "datastructures/Support_Data_Structures.h"
#include "script/Function_Math.h"

namespace bk::test {

inline int Cmp(const RValue& a, const RValue& b, double precision) {
  return CompareValues(a, b, precision);
}

// Slots grow 16 at a time. head is the next slot to dequeue and tail the next free slot.
struct RefQueue {
  std::vector<RValue> slots;
  int32_t head = 0, tail = 0;
  void Enqueue(const RValue& v) {
    if (size_t(tail) == slots.size()) slots.resize(slots.size() + 16);
    slots[size_t(tail++)] = v;
  }
  // An empty queue gives an unset value, and each dequeued slot is cleared.
  RValue Dequeue() {
    if (head == tail) return RValue();
    RValue v = slots[size_t(head)];
    slots[size_t(head)] = RValue();
    ++head;
    // Compacts once head reaches 17 and lies past half of tail. With head 17 and tail 20, the
    // three live items move to 0..2, slots 3..19 are cleared and head becomes 0.
    if (head >= 17 && head * 2 > tail) {
      for (int32_t i = head; i < tail; ++i) slots[size_t(i - head)] = slots[size_t(i)];
      for (int32_t i = tail - head; i < tail; ++i) slots[size_t(i)] = RValue();
      tail -= head;
      head = 0;
    }
    return v;
  }
};

struct RefList {
  std::vector<RValue> items;
  // An insertion sort by adjacent swaps. Ascending swaps only strictly greater neighbours, so
  // equal values keep their order. Descending also swaps equal ones, so they end reversed.
  void Sort(bool ascending, double precision) {
    for (size_t i = 1; i < items.size(); ++i) {
      size_t j = i;
      while (j > 0 && (ascending ? Cmp(items[j - 1], items[j], precision) > 0
                                 : Cmp(items[j - 1], items[j], precision) <= 0)) {
        std::swap(items[j - 1], items[j]);
        --j;
      }
    }
  }
  // Makes 8 * n exchanges of two positions drawn from the script's random state. A position may be
  // swapped with itself.
  void Shuffle(ScriptState& state) {
    const int32_t n = int32_t(items.size());
    for (int32_t k = 0; k < 8 * n; ++k) {
      const int32_t a = RandomBelow(state, n);
      const int32_t b = RandomBelow(state, n);
      std::swap(items[size_t(a)], items[size_t(b)]);
    }
  }
};

struct RefMap {
  std::vector<RValue> keys, values;
  int32_t Count() const { return int32_t(keys.size()); }
  // First key not smaller / last key not greater: bisect while 8 or more keys remain.
  int32_t Lower(const RValue& key, double p) const {
    int32_t lo = 0, hi = Count() - 1;
    while (hi - lo + 1 >= 8) {
      const int32_t mid = (lo + hi) / 2;
      if (Cmp(keys[size_t(mid)], key, p) >= 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    // The scan covers the fewer than 8 keys left, and gives -1 when every key is smaller.
    for (int32_t i = lo; i <= hi; ++i)
      if (Cmp(keys[size_t(i)], key, p) >= 0) return i;
    return -1;
  }
  int32_t Upper(const RValue& key, double p) const {
    int32_t lo = 0, hi = Count() - 1;
    while (hi - lo + 1 >= 8) {
      // mid rounds up, so lo = mid still shrinks the range.
      const int32_t mid = (lo + hi + 1) / 2;
      if (Cmp(keys[size_t(mid)], key, p) <= 0)
        lo = mid;
      else
        hi = mid - 1;
    }
    for (int32_t i = hi; i >= lo; --i)
      if (Cmp(keys[size_t(i)], key, p) <= 0) return i;
    return -1;
  }
  // Gives the first of any equal keys.
  int32_t Equal(const RValue& key, double p) const {
    const int32_t i = Lower(key, p);
    return i >= 0 && Cmp(keys[size_t(i)], key, p) == 0 ? i : -1;
  }
  void Add(const RValue& key, const RValue& value, double p) {
    // New keys go after the last key not greater, so repeated keys stay in the order they were
    // added.
    const int32_t at = Upper(key, p) + 1;
    keys.insert(keys.begin() + at, key);
    values.insert(values.begin() + at, value);
  }
  void Delete(const RValue& key, double p) {
    const int32_t i = Equal(key, p);
    if (i < 0) return;
    keys.erase(keys.begin() + i);
    values.erase(values.begin() + i);
  }
  // Gives the key before the first key not smaller, or the last key if none is not smaller, or an
  // unset value if nothing precedes.
  RValue Previous(const RValue& key, double p) const {
    int32_t i = Lower(key, p);
    if (i < 0) i = Count();
    return i - 1 >= 0 ? keys[size_t(i - 1)] : RValue();
  }
  // Gives the key after the last key not greater, or an unset value.
  RValue Next(const RValue& key, double p) const {
    const int32_t i = Upper(key, p) + 1;
    return i < Count() ? keys[size_t(i)] : RValue();
  }
};

// Values and priorities are unsorted parallel arrays.
struct RefPriority {
  std::vector<RValue> values, priorities;
  int32_t FindValue(const RValue& v, double p) const {
    for (size_t i = 0; i < values.size(); ++i)
      if (Cmp(values[i], v, p) == 0) return int32_t(i);
    return -1;
  }
  // Only a strictly better priority replaces best, so the first of equal extremes wins; -1 when
  // empty.
  int32_t Extreme(bool smallest, double p) const {
    if (values.empty()) return -1;
    int32_t best = 0;
    for (size_t i = 1; i < values.size(); ++i) {
      const int c = Cmp(priorities[i], priorities[size_t(best)], p);
      if (smallest ? c < 0 : c > 0) best = int32_t(i);
    }
    return best;
  }
  // The last element fills the gap, which changes which of equal priorities comes first later.
  void DeleteAt(int32_t i) {
    values[size_t(i)] = values.back();
    priorities[size_t(i)] = priorities.back();
    values.pop_back();
    priorities.pop_back();
  }
};

// Cells are stored by column, as columns[x][y].
struct RefGrid {
  int32_t w = 0, h = 0;
  std::vector<std::vector<RValue>> columns;
  RefGrid(int32_t width, int32_t height)
      : w(width), h(height), columns(size_t(w), std::vector<RValue>(size_t(h))) {}
  // Op 0 sets. Op 1 adds reals, joins strings and otherwise overwrites with v. Any other op
  // multiplies two reals and leaves other cells as they are.
  static void Apply(int op, RValue& cell, const RValue& v) {
    if (op == 0)
      cell = v;
    else if (op == 1) {
      if (cell.IsReal() && v.IsReal())
        cell = RValue(cell.Real() + v.Real());
      else if (cell.IsString() && v.IsString())
        cell = RValue(cell.ToStdString() + v.ToStdString());
      else
        cell = v;
    } else if (cell.IsReal() && v.IsReal()) {
      cell = RValue(cell.Real() * v.Real());
    }
  }
  // Corners may come in either order. The range is clipped to the grid, so a region wholly outside
  // touches nothing.
  void Region(int op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) {
    for (int32_t x = std::max(0, std::min(x1, x2)); x <= std::min(w - 1, std::max(x1, x2)); ++x)
      for (int32_t y = std::max(0, std::min(y1, y2)); y <= std::min(h - 1, std::max(y1, y2)); ++y)
        Apply(op, columns[size_t(x)][size_t(y)], v);
  }
  template <class F>
  void Disk(double xm, double ym, double r, F f) {
    for (int32_t x = std::max(0, int32_t(std::floor(xm - r)));
         x <= std::min(w - 1, int32_t(std::ceil(xm + r))); ++x)
      for (int32_t y = std::max(0, int32_t(std::floor(ym - r)));
           y <= std::min(h - 1, int32_t(std::ceil(ym + r))); ++y)
        if ((x - xm) * (x - xm) + (y - ym) * (y - ym) <= r * r)
          if (!f(x, y)) return;
  }
};

}  // namespace bk::test
