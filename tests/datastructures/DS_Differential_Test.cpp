// Long random runs of operations on each structure and on its plain array version
// (DS_Reference.h), compared after every operation: results and whole contents. The values
// are drawn so that reals often lie within the precision of each other without being
// equal, strings mix with reals, and the precision changes now and then.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "datastructures/DS_Grid.h"
#include "datastructures/DS_Map.h"
#include "datastructures/DS_Priority.h"
#include "datastructures/DS_Reference.h"
#include "datastructures/DS_Sequences.h"

using namespace bk;
using namespace bk::test;

namespace {

// Strings match by content and reals by their exact bits, with no precision: NaN matches a NaN of
// the same bits, and -0.0 does not match 0.0.
bool Same(const RValue& a, const RValue& b) {
  if (a.Kind() != b.Kind()) return false;
  if (a.IsString()) return a.String() == b.String();
  const double x = a.RawReal(), y = b.RawReal();
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// Reals print with six decimals, so values 0.45e-8 apart look alike here even when Same tells them
// apart.
std::string Show(const RValue& v) {
  return v.IsString() ? "'" + v.ToStdString() + "'" : std::to_string(v.RawReal());
}

// Asserts despite its name: the first mismatch ends the test. It expects a variable named step in
// scope for the message.
#define EXPECT_SAME(a, b)                                                               \
  do {                                                                                  \
    ASSERT_TRUE(Same(a, b)) << "step " << step << ": " << Show(a) << " vs " << Show(b); \
  } while (0)

struct Gen {
  std::mt19937 rng;
  explicit Gen(uint32_t seed) : rng(seed) {}
  // Gives 0..n-1; n must be positive.
  int Int(int n) { return int(rng() % uint32_t(n)); }
  // Twelve equally likely cases: a third small integers 0..15, a quarter near-equal runs, one in
  // twelve thousandths up to 99.999, a sixth six short strings, and the rest negatives or halves.
  RValue Value() {
    switch (Int(12)) {
      case 0:
      case 1:
      case 2:
      case 3:
        return RValue(double(Int(16)));
      // Runs of reals 0.45e-8 apart: equal to their neighbours under the default
      // precision but not to each other two steps away.
      case 4:
      case 5:
      case 6:
        return RValue(Int(2) + Int(7) * 0.45e-8);
      case 7:
        return RValue(Int(100000) / 1000.0);
      case 8:
      case 9: {
        static const char* kStrings[] = {"", "a", "b", "ab", "B", "\xff"};
        return RValue(kStrings[Int(6)]);
      }
      case 10:
        // One in forty of these draws is NaN; otherwise -double(0) makes -0.0, which Same keeps
        // apart from the 0.0 of other cases.
        return Int(40) == 0 ? RValue(std::numeric_limits<double>::quiet_NaN())
                            : RValue(-double(Int(5)));
      default:
        return RValue(Int(3) * 0.5);
    }
  }
  double Precision() {
    // The default precision is listed twice, so it comes up two times in five; 0 compares exactly,
    // while 0.5 and 3 merge many of the drawn reals.
    static const double kPrecisions[] = {1e-8, 1e-8, 0, 0.5, 3};
    return kPrecisions[Int(5)];
  }
};

TEST(DataStructureDifferential, MapMatchesSortedArrays) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    Gen g(seed);
    // Seed 1 runs with the largest block size, the others with 8, so the same random operations
    // cover both.
    CDS_Map map(seed == 1 ? CDS_Map::kMaxBlock : 8);
    RefMap ref;
    double p = 1e-8;
    // Long add-heavy phases grow the map past several blocks; the others churn it.
    for (int step = 0; step < 9000; ++step) {
      const bool growing = (step / 1500) % 2 == 0;
      // In growing phases cases 12 and 13 also add, raising adds from 2 in 12 to 4 in 14 while
      // deletes stay at one draw.
      const int op = g.Int(growing ? 14 : 12);
      const RValue key = g.Value(), value = g.Value();
      switch (op) {
        case 0:
        case 1:
        case 12:
        case 13:
          map.Add(key, value, p);
          ref.Add(key, value, p);
          break;
        case 2:
          map.Delete(key, p);
          ref.Delete(key, p);
          break;
        case 3: {
          // The reference changes a value only when a key equal under p exists, so the map must
          // leave itself unchanged when none does.
          map.Replace(key, value, p);
          const int32_t i = ref.Equal(key, p);
          if (i >= 0) ref.values[size_t(i)] = value;
          break;
        }
        case 4: {
          const RValue* found = map.FindValue(key, p);
          const int32_t i = ref.Equal(key, p);
          // The lookup must succeed exactly when the reference finds an equal key, and then return
          // the same value bit for bit.
          ASSERT_EQ(found != nullptr, i >= 0) << "step " << step;
          if (found) EXPECT_SAME(*found, ref.values[size_t(i)]);
          break;
        }
        case 5: {
          const RValue* prev = map.FindPrevious(key, p);
          // A missing neighbour is compared as a default RValue, so the reference must answer the
          // same in that case.
          EXPECT_SAME(prev ? *prev : RValue(), ref.Previous(key, p));
          break;
        }
        case 6: {
          const RValue* next = map.FindNext(key, p);
          EXPECT_SAME(next ? *next : RValue(), ref.Next(key, p));
          break;
        }
        case 7:
          ASSERT_EQ(map.LowerBound(key, p), ref.Lower(key, p)) << "step " << step;
          ASSERT_EQ(map.UpperBound(key, p), ref.Upper(key, p)) << "step " << step;
          break;
        case 8:
          // Only one in twenty of these draws changes p, so long stretches run under one precision
          // over keys added under another.
          if (g.Int(20) == 0) p = g.Precision();
          break;
        case 9:
          if (g.Int(50) == 0) {
            CDS_Map copy(8);
            // Round trip through Write and Read into a fresh map; later steps run on the reloaded
            // copy, and the full check below shows nothing was lost.
            ASSERT_TRUE(copy.Read(map.Write()));
            map = copy;
          }
          break;
        case 10:
          if (g.Int(400) == 0) {
            map.Clear();
            ref = RefMap();
          }
          break;
        default:
          // First and Last are only asked of a non-empty map.
          if (map.Size() > 0) {
            EXPECT_SAME(*map.First(), ref.keys.front());
            EXPECT_SAME(*map.Last(), ref.keys.back());
          }
      }
      ASSERT_EQ(map.Size(), ref.Count()) << "step " << step;
      // Whole contents after every step, index by index, so an ordering difference is caught at
      // the step that caused it.
      for (int32_t i = 0; i < map.Size(); ++i) {
        EXPECT_SAME(map.At(i).key, ref.keys[size_t(i)]);
        EXPECT_SAME(map.At(i).value, ref.values[size_t(i)]);
      }
    }
  }
}

TEST(DataStructureDifferential, PriorityQueueMatchesScannedArrays) {
  for (uint32_t seed : {4u, 5u, 6u}) {
    Gen g(seed);
    CDS_Priority queue;
    RefPriority ref;
    double p = 1e-8;
    for (int step = 0; step < 12000; ++step) {
      const bool growing = (step / 2000) % 2 == 0;
      // Phases of 2000 steps; growing phases add with 4 draws in 13 instead of 1 in 10.
      const int op = g.Int(growing ? 13 : 10);
      const RValue value = g.Value(), priority = g.Value();
      switch (op) {
        case 0:
        case 10:
        case 11:
        case 12:
          queue.Add(value, priority);
          ref.values.push_back(value);
          ref.priorities.push_back(priority);
          break;
        case 1:
        case 2: {
          const bool smallest = op == 1;
          // Both must pick the same index, -1 when empty, so among priorities equal under p the
          // queue must choose the one the reference does; half the time that entry is then
          // deleted.
          const int32_t at = smallest ? queue.MinPosition(p) : queue.MaxPosition(p);
          ASSERT_EQ(at, ref.Extreme(smallest, p)) << "step " << step;
          if (at >= 0 && g.Int(2)) {
            queue.DeleteAt(at);
            ref.DeleteAt(at);
          }
          break;
        }
        case 3: {
          // The reference changes the priority of the first value equal under p, and nothing when
          // there is none.
          queue.ChangePriority(value, priority, p);
          const int32_t i = ref.FindValue(value, p);
          if (i >= 0) ref.priorities[size_t(i)] = priority;
          break;
        }
        case 4: {
          const RValue* found = queue.FindPriority(value, p);
          const int32_t i = ref.FindValue(value, p);
          ASSERT_EQ(found != nullptr, i >= 0) << "step " << step;
          if (found) EXPECT_SAME(*found, ref.priorities[size_t(i)]);
          break;
        }
        case 5: {
          queue.DeleteValue(value, p);
          const int32_t i = ref.FindValue(value, p);
          if (i >= 0) ref.DeleteAt(i);
          break;
        }
        case 6:
          if (g.Int(10) == 0) p = g.Precision();
          break;
        case 7:
          if (g.Int(50) == 0) {
            CDS_Priority copy;
            ASSERT_TRUE(copy.Read(queue.Write()));
            queue = copy;
          }
          break;
        case 8:
          if (g.Int(300) == 0) {
            queue.Clear();
            ref = RefPriority();
          }
          break;
        default: {
          const int32_t at = queue.MinPosition(p);
          ASSERT_EQ(at, ref.Extreme(true, p)) << "step " << step;
        }
      }
      // Values and priorities are compared at each index, so the queue's storage order must follow
      // the reference's, not only its extremes.
      ASSERT_EQ(queue.Size(), int32_t(ref.values.size())) << "step " << step;
      for (int32_t i = 0; i < queue.Size(); ++i) {
        EXPECT_SAME(queue.ValueAt(i), ref.values[size_t(i)]);
        EXPECT_SAME(queue.PriorityAt(i), ref.priorities[size_t(i)]);
      }
    }
  }
}

TEST(DataStructureDifferential, ListMatchesExchangeSortAndArrays) {
  // One state serves all three seeds, so its random seed carries on from run to run.
  ScriptState state;
  for (uint32_t seed : {7u, 8u, 9u}) {
    Gen g(seed);
    CDS_List list;
    RefList ref;
    double p = 1e-8;
    for (int step = 0; step < 6000; ++step) {
      const RValue value = g.Value();
      // Positions run from -2 to size + 1: with three items, -2..4. The reference acts only within
      // range (insert 0..3, replace and delete 0..2), so the list must ignore the rest.
      const int32_t pos = g.Int(int(ref.items.size()) + 4) - 2;
      switch (g.Int(11)) {
        case 0:
        case 1:
          list.Add(value);
          ref.items.push_back(value);
          break;
        case 2:
          list.Insert(pos, value);
          if (pos >= 0 && pos <= int32_t(ref.items.size()))
            ref.items.insert(ref.items.begin() + pos, value);
          break;
        case 3:
          list.Replace(pos, value);
          if (pos >= 0 && pos < int32_t(ref.items.size())) ref.items[size_t(pos)] = value;
          break;
        case 4:
          list.Delete(pos);
          if (pos >= 0 && pos < int32_t(ref.items.size())) ref.items.erase(ref.items.begin() + pos);
          break;
        case 5: {
          int32_t expected = -1;
          // The first index from the front whose item equals the value under p.
          for (size_t i = 0; i < ref.items.size() && expected < 0; ++i)
            if (Cmp(ref.items[i], value, p) == 0) expected = int32_t(i);
          ASSERT_EQ(list.FindIndex(value, p), expected) << "step " << step;
          break;
        }
        case 6:
        case 7: {
          const bool ascending = g.Int(2);
          list.Sort(ascending, p);
          ref.Sort(ascending, p);
          break;
        }
        case 8: {
          // Both shuffles start from the same seed; they must consume the generator alike, and the
          // contents check then shows the same order.
          const uint32_t seed_before = state.random_seed;
          list.Shuffle(state);
          const uint32_t seed_after = state.random_seed;
          state.random_seed = seed_before;
          ref.Shuffle(state);
          ASSERT_EQ(state.random_seed, seed_after);
          break;
        }
        case 9:
          // Here every ninth-case draw changes p, more often than in the other tests.
          p = g.Precision();
          break;
        default:
          if (g.Int(200) == 0) {
            list.Clear();
            ref.items.clear();
          }
      }
      ASSERT_EQ(list.Size(), int32_t(ref.items.size())) << "step " << step;
      for (int32_t i = 0; i < list.Size(); ++i)
        EXPECT_SAME(list.Items()[size_t(i)], ref.items[size_t(i)]);
    }
  }
}

TEST(DataStructureDifferential, StackAndQueueMatchArrays) {
  Gen g(10);
  CDS_Stack stack;
  std::vector<RValue> ref_stack;
  CDS_Queue queue;
  RefQueue ref_queue;
  for (int step = 0; step < 20000; ++step) {
    const RValue value = g.Value();
    // Phases that mostly fill and phases that mostly drain.
    const bool filling = (step / 700) % 2 == 0;
    const int op = g.Int(10);
    // Phases of 700 steps: filling pushes on 6 draws in 10 and pops on 3, draining the reverse;
    // the tenth draw rarely round-trips the queue.
    if (op < (filling ? 6 : 3)) {
      stack.Push(value);
      ref_stack.push_back(value);
      queue.Enqueue(value);
      ref_queue.Enqueue(value);
    } else if (op < 9) {
      // On an empty stack both Top and Pop must give a default RValue.
      const RValue top = ref_stack.empty() ? RValue() : ref_stack.back();
      EXPECT_SAME(stack.Top(), top);
      EXPECT_SAME(stack.Pop(), top);
      if (!ref_stack.empty()) ref_stack.pop_back();
      // Tail is the last enqueued slot while any remain; an empty queue gives a default RValue.
      EXPECT_SAME(queue.Tail(), ref_queue.head < ref_queue.tail
                                    ? ref_queue.slots[size_t(ref_queue.tail - 1)]
                                    : RValue());
      EXPECT_SAME(queue.Dequeue(), ref_queue.Dequeue());
    } else if (g.Int(100) == 0) {
      CDS_Queue copy;
      ASSERT_TRUE(copy.Read(queue.Write()));
      queue = copy;
    }
    ASSERT_EQ(stack.Size(), int32_t(ref_stack.size()));
    for (size_t i = 0; i < ref_stack.size(); ++i) EXPECT_SAME(stack.Items()[i], ref_stack[i]);
    // Head, tail and every raw slot are compared, including dequeued ones, so the queue's storage
    // layout must match the reference, not just its live items.
    ASSERT_EQ(queue.HeadIndex(), ref_queue.head) << "step " << step;
    ASSERT_EQ(queue.TailIndex(), ref_queue.tail) << "step " << step;
    ASSERT_EQ(queue.Slots().size(), ref_queue.slots.size()) << "step " << step;
    for (size_t i = 0; i < ref_queue.slots.size(); ++i)
      EXPECT_SAME(queue.Slots()[i], ref_queue.slots[i]);
  }
}

TEST(DataStructureDifferential, GridMatchesLoops) {
  ScriptState state;
  Gen g(11);
  CDS_Grid grid(9, 7), other(4, 5);
  RefGrid ref(9, 7);
  // Every source cell is 2.0 except (1, 1), a string, so copied regions mix reals and strings.
  other.ApplyRegion(EGridOp::kSet, other.Region(0, 0, 3, 4), RValue(2.0));
  other.Apply(EGridOp::kSet, 1, 1, RValue("s"));
  const double p = 1e-8;
  for (int step = 0; step < 4000; ++step) {
    const RValue value = g.Value();
    const int op = g.Int(3);  // set, add, multiply
    // Corners fall 3 cells outside the 9 by 7 grid on each side and in either order, so clamping
    // and swapped corners are exercised.
    const int32_t x1 = g.Int(14) - 3, y1 = g.Int(12) - 3, x2 = g.Int(14) - 3, y2 = g.Int(12) - 3;
    // Centres step by 0.25 from -2, radii from 0 to 4.75, so disks often cut cells at their edges.
    const double xm = g.Int(60) / 4.0 - 2, ym = g.Int(50) / 4.0 - 2, r = g.Int(20) / 4.0;
    switch (g.Int(7)) {
      case 0:
        grid.Apply(EGridOp(op), x1, y1, value);
        if (x1 >= 0 && y1 >= 0 && x1 < ref.w && y1 < ref.h)
          RefGrid::Apply(op, ref.columns[size_t(x1)][size_t(y1)], value);
        break;
      case 1:
        grid.ApplyRegion(EGridOp(op), grid.Region(x1, y1, x2, y2), value);
        ref.Region(op, x1, y1, x2, y2, value);
        break;
      case 2:
        grid.ApplyDisk(EGridOp(op), xm, ym, r, value);
        ref.Disk(xm, ym, r, [&](int32_t x, int32_t y) {
          RefGrid::Apply(op, ref.columns[size_t(x)][size_t(y)], value);
          return true;
        });
        break;
      case 3: {
        const int32_t xp = g.Int(12) - 2, yp = g.Int(10) - 2;
        grid.ApplyGridRegion(EGridOp(op), other, x1, y1, x2, y2, xp, yp);
        // The source rectangle is ordered and clamped to the 4 by 5 grid, but each cell keeps its
        // offset from the unclamped corner: x1 = -2, x2 = 1, xp = 5 copies source columns 0 and 1
        // to 7 and 8; targets outside are dropped.
        for (int32_t x = std::max(0, std::min(x1, x2)); x <= std::min(3, std::max(x1, x2)); ++x)
          for (int32_t y = std::max(0, std::min(y1, y2)); y <= std::min(4, std::max(y1, y2)); ++y) {
            const int32_t tx = xp + x - std::min(x1, x2), ty = yp + y - std::min(y1, y2);
            if (tx >= 0 && ty >= 0 && tx < ref.w && ty < ref.h)
              RefGrid::Apply(op, ref.columns[size_t(tx)][size_t(ty)], other.Cell(x, y));
          }
        break;
      }
      case 4: {
        const RGridStats s = grid.RegionStats(grid.Region(x1, y1, x2, y2));
        double sum = 0;
        int64_t n = 0;
        int32_t fx = -1, fy = -1, rx = -1, ry = -1;
        // Scans x outside and y inside, so the first match found is the one FindInRegion must
        // report.
        for (int32_t x = std::max(0, std::min(x1, x2)); x <= std::min(ref.w - 1, std::max(x1, x2));
             ++x)
          for (int32_t y = std::max(0, std::min(y1, y2));
               y <= std::min(ref.h - 1, std::max(y1, y2)); ++y) {
            sum += ref.columns[size_t(x)][size_t(y)].Real();
            ++n;
            if (rx < 0 && Cmp(ref.columns[size_t(x)][size_t(y)], value, p) == 0) rx = x, ry = y;
          }
        ASSERT_EQ(s.count, n);
        // A NaN cell makes the reference sum NaN, which no equality check would match, so the sum
        // is compared only otherwise.
        if (!std::isnan(sum)) {
          ASSERT_EQ(s.sum, sum);
        }
        ASSERT_EQ(grid.FindInRegion(grid.Region(x1, y1, x2, y2), value, p, fx, fy), rx >= 0);
        if (rx >= 0) {
          ASSERT_EQ(std::make_pair(fx, fy), std::make_pair(rx, ry));
        }
        break;
      }
      case 5: {
        int32_t fx = -1, fy = -1, rx = -1, ry = -1;
        int64_t n = 0;
        // The count and first match follow the reference's own disk walk, which the grid's disk
        // search must reproduce.
        ref.Disk(xm, ym, r, [&](int32_t x, int32_t y) {
          ++n;
          if (rx < 0 && Cmp(ref.columns[size_t(x)][size_t(y)], value, p) == 0) rx = x, ry = y;
          return true;
        });
        ASSERT_EQ(grid.DiskStats(xm, ym, r).count, n);
        ASSERT_EQ(grid.FindInDisk(xm, ym, r, value, p, fx, fy), rx >= 0);
        if (rx >= 0) {
          ASSERT_EQ(std::make_pair(fx, fy), std::make_pair(rx, ry));
        }
        break;
      }
      default:
        if (g.Int(30) == 0) {
          // Every cell a real again, so sums stay comparable.
          grid.Clear(RValue(1.0));
          for (auto& column : ref.columns) std::fill(column.begin(), column.end(), RValue(1.0));
        }
    }
    // Every cell, bit for bit, after each step.
    for (int32_t x = 0; x < ref.w; ++x)
      for (int32_t y = 0; y < ref.h; ++y)
        EXPECT_SAME(grid.Cell(x, y), ref.columns[size_t(x)][size_t(y)]);
  }
}

}  // namespace
