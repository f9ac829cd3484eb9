// The ds_ functions as games call them: ids, argument checks, the rules of each kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "datastructures/DS_Fixture.h"

using namespace bk;
using namespace bk::test;

namespace {

// Ids are counted separately for each kind, and the lowest free id is reused. A missing id is a
// non-fatal error with a real 0 result, while a wrong argument count gives a message.
TEST(DataStructureIds, LowestFreeIdPerKindAndMissingIdError) {
  DSFixture f;
  // Two lists take 0 and 1. The stack is another kind, so it starts again at 0, giving 010.
  EXPECT_EQ(f.Str("a = ds_list_create(); b = ds_list_create(); c = ds_stack_create();"
                  "return string(a) + string(b) + string(c)"),
            "010");
  // Destroying list 0 frees the lowest id, so the next list takes 0 rather than 2.
  EXPECT_EQ(f.Real("ds_list_destroy(0); return ds_list_create()"), 0.0);
  // Lists 0 and 1 both exist now, so the lowest free id is 2.
  EXPECT_EQ(f.Real("return ds_list_create()"), 2.0);
  // After list 1 is destroyed, the fractional id 0.4 still reaches list 0, which holds the 7 just
  // added.
  EXPECT_EQ(f.Real("ds_list_destroy(1); ds_list_add(0, 7); return ds_list_find_value(0.4, 0)"),
            7.0);
  // A destroyed id, an id never made, a negative id: the error and the real 0.
  for (const char* code : {"return ds_list_size(1)", "return ds_list_find_value(1, 0)",
                           "return ds_map_find_value(3, 'x')", "return ds_grid_get(-1, 0, 0)",
                           "return ds_priority_find_min(0)", "return ds_queue_dequeue(9)",
                           "return ds_stack_copy(0, 5)"}) {
    // Starts non-zero, so the zero checked below can only come from the run.
    RValue result = 1;
    // Capturing stderr around a single run ties the message to this snippet. ds_stack_copy(0, 5)
    // fails even though stack 0 exists, because the source 5 does not.
    testing::internal::CaptureStderr();
    result = f.Run(code);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Data structure with index does not exist."), std::string::npos) << code;
    // The failed call does not stop the script: it yields the real 0.
    EXPECT_TRUE(result.IsReal() && result.Real() == 0) << code;
  }
  // The argument counts are exact.
  EXPECT_NE(f.Message("ds_list_add(0, 1, 2)"), "");
  // An extra argument and a missing one both give a message, unlike the silent 0 of a bad id.
  EXPECT_NE(f.Message("ds_grid_create(3)"), "");
}

// 'two' is on top, so top and pop both give it, and the next pop gives 1. A pop from the empty
// stack gives 0 and ds_stack_empty gives 1, hence twotwo101.
TEST(DataStructureStackQueue, OrderAndEmptyResults) {
  DSFixture f;
  EXPECT_EQ(f.Str("s = ds_stack_create(); ds_stack_push(s, 1); ds_stack_push(s, 'two');"
                  "r = ds_stack_top(s) + ds_stack_pop(s); r += string(ds_stack_pop(s));"
                  "r += string(ds_stack_pop(s)) + string(ds_stack_empty(s)); return r"),
            "twotwo101");
  // Head a, tail b, dequeue a; one item is left, and dequeue gives b. Dequeue, head and tail of
  // the empty queue each give 0, hence aba1b000.
  EXPECT_EQ(
      f.Str("q = ds_queue_create(); ds_queue_enqueue(q, 'a'); ds_queue_enqueue(q, 'b');"
            "r = ds_queue_head(q) + ds_queue_tail(q) + ds_queue_dequeue(q);"
            "r += string(ds_queue_size(q)) + ds_queue_dequeue(q); r += string(ds_queue_dequeue(q));"
            "return r + string(ds_queue_head(q)) + string(ds_queue_tail(q))"),
      "aba1b000");
}

TEST(DataStructureList, PositionsSearchAndSort) {
  DSFixture f;
  // The list holds 3, 'b', 1, 'a' at positions 0 to 3. The next check inserts at 5 and -1 and
  // replaces and deletes at 4, all out of range, so the size stays 4.
  f.Run(
      "l = ds_list_create(); ds_list_add(l, 3); ds_list_add(l, 'b'); ds_list_add(l, 1);"
      "ds_list_add(l, 'a'); global.l = l");
  // Insert before pos (0..count), replace and delete inside only.
  EXPECT_EQ(f.Real("ds_list_insert(global.l, 5, 9); ds_list_insert(global.l, -1, 9);"
                   "ds_list_replace(global.l, 4, 9); ds_list_delete(global.l, 4);"
                   "return ds_list_size(global.l)"),
            4.0);
  // 'a' is at 3, and 1.000000001 matches the 1 at 2 within the precision: 3 * 10 + 2 = 32.
  EXPECT_EQ(f.Real("return ds_list_find_index(global.l, 'a') * 10 + ds_list_find_index(global.l, "
                   "1.000000001)"),
            32.0);
  // String matching is exact in case.
  EXPECT_EQ(f.Real("return ds_list_find_index(global.l, 'A')"), -1.0);
  // Position 4 is past the end and reads as 0.
  EXPECT_EQ(f.Real("return ds_list_find_value(global.l, 4)"), 0.0);
  // Reals before strings.
  EXPECT_EQ(f.Str("ds_list_sort(global.l, true); r = ''; for (i = 0; i < 4; i += 1)"
                  "r += string(ds_list_find_value(global.l, i)) + ' '; return r"),
            "1 3 a b ");
  // Descending is the mirror: strings first with b before a, then 3 and 1.
  EXPECT_EQ(f.Str("ds_list_sort(global.l, false); r = ''; for (i = 0; i < 4; i += 1)"
                  "r += string(ds_list_find_value(global.l, i)) + ' '; return r"),
            "b a 3 1 ");
}

// Calls the list sort directly to see how values that compare equal are placed.
TEST(DataStructureList, EqualValuesKeepOrderAscendingAndReverseDescending) {
  // Values equal within the precision, told apart by their last digits.
  CDS_List list;
  // The three values near 1 compare equal at the default precision, so only 0 and 2 are ordered
  // against them.
  for (double v : {2.0, 1.000000001, 1.0, 1.000000002, 0.0}) list.Add(RValue(v));
  list.Sort(true, kDefaultPrecision);
  std::vector<double> got;
  for (const RValue& v : list.Items()) got.push_back(v.Real());
  // Ascending keeps equal values in the order they were added.
  EXPECT_EQ(got, (std::vector<double>{0.0, 1.000000001, 1.0, 1.000000002, 2.0}));
  list.Sort(false, kDefaultPrecision);
  got.clear();
  for (const RValue& v : list.Items()) got.push_back(v.Real());
  // Descending reverses the equal values as well: 1.000000002, 1.0, 1.000000001, the mirror of the
  // ascending result.
  EXPECT_EQ(got, (std::vector<double>{2.0, 1.000000002, 1.0, 1.000000001, 0.0}));
}

// The shuffle draws from the script's random state, so a fixed seed repeats its order.
TEST(DataStructureList, ShuffleFollowsTheGameSeed) {
  DSFixture f;
  const std::string code =
      "random_set_seed(42); l = ds_list_create(); for (i = 0; i < 10; i += 1) ds_list_add(l, i);"
      "ds_list_shuffle(l); r = ''; for (i = 0; i < 10; i += 1) r += string(ds_list_find_value(l, "
      "i));"
      "ds_list_destroy(l); return r";
  const std::string first = f.Str(code);
  // The same seed gives the same order on a second run.
  EXPECT_EQ(f.Str(code), first);
  // For seed 42 the result differs from the original order.
  EXPECT_NE(first, "0123456789");
  std::string sorted = first;
  std::sort(sorted.begin(), sorted.end());
  // Sorted back, the characters are the ten digits, so no item was lost or doubled. The following
  // check counts draws: two items mean 8 * 2 = 16 exchanges of two draws each, which it compares
  // with 32 calls of random(1).
  EXPECT_EQ(sorted, "0123456789");
  // 80 exchanges, two draws each.
  EXPECT_EQ(f.Real("random_set_seed(1); l = ds_list_create(); ds_list_add(l, 1); ds_list_add(l, 2);"
                   "ds_list_shuffle(l); s = random_get_seed(); random_set_seed(1);"
                   "for (i = 0; i < 32; i += 1) random(1); return s == random_get_seed()"),
            1.0);
}

// Map keys may repeat. Lookups go to the first of the equal keys, and keys compare within the
// precision set by ds_set_precision.
TEST(DataStructureMap, DuplicatesToleranceAndNeighbours) {
  DSFixture f;
  f.Run("global.m = ds_map_create(); ds_map_add(global.m, 1, 'a'); ds_map_add(global.m, 1, 'b')");
  // Adding key 1 twice keeps both entries.
  EXPECT_EQ(f.Real("return ds_map_size(global.m)"), 2.0);
  EXPECT_EQ(f.Str("return ds_map_find_value(global.m, 1)"), "a");
  // 1.000000001 matches key 1, so the replace changes the first entry to 'c'. The delete then
  // removes that first entry, leaving 'b'.
  EXPECT_EQ(f.Str("ds_map_replace(global.m, 1.000000001, 'c'); ds_map_delete(global.m, 1);"
                  "return ds_map_find_value(global.m, 1)"),
            "b");
  f.Run("m = ds_map_create(); global.m2 = m; ds_map_add(m, 0.1, 'x');");
  // Within the default precision, 0.100000001 equals 0.1.
  EXPECT_EQ(f.Real("return ds_map_exists(global.m2, 0.100000001)"), 1.0);
  // Precision 0 makes the comparison exact, so the key is not found. The snippet then sets the
  // precision again with a negative argument.
  EXPECT_EQ(f.Real("ds_set_precision(0); r = ds_map_exists(global.m2, 0.100000001);"
                   "ds_set_precision(-1e-8); return r"),
            0.0);
  // After that call the tolerant match works again.
  EXPECT_EQ(f.Real("return ds_map_exists(global.m2, 0.100000001)"), 1.0);
  f.Run(
      "m = ds_map_create(); global.m3 = m; ds_map_add(m, 'k', 1); ds_map_add(m, 5, 2);"
      "ds_map_add(m, 2, 3); ds_map_add(m, 2, 4)");
  // Keys sort as 2, 2, 5, 'k', reals before strings. First is 2 and last is 'k'. After 2 comes 5,
  // before 5 comes 2, and nothing precedes 2 (0). After 5 comes 'k', nothing follows 'k' (0), and
  // before 'z' is 'k': 2k520k0k.
  EXPECT_EQ(f.Str("m = global.m3; return string(ds_map_find_first(m)) + ds_map_find_last(m)"
                  "+ string(ds_map_find_next(m, 2)) + string(ds_map_find_previous(m, 5))"
                  "+ string(ds_map_find_previous(m, 2)) + ds_map_find_next(m, 5)"
                  "+ string(ds_map_find_next(m, 'k')) + string(ds_map_find_previous(m, 'z'))"),
            "2k520k0k");
  // A cleared map gives 0 for its first key and 1 for empty.
  EXPECT_EQ(
      f.Real(
          "ds_map_clear(global.m3); return ds_map_find_first(global.m3) + ds_map_empty(global.m3)"),
      1.0);
}

TEST(DataStructurePriority, ExtremesAndValueLookups) {
  DSFixture f;
  // Priorities are x 2, y 1, z 1, w 7, v 7, in that order. Next, find_min and delete_min give y,
  // the first of the 1s. Moving the last element v into y's place leaves x, v, z, w, so the next
  // minimum is z. w then fills z's place, and the first of the 7s is v: yyzv.
  f.Run(
      "p = ds_priority_create(); global.p = p; ds_priority_add(p, 'x', 2); ds_priority_add(p, 'y', "
      "1);"
      "ds_priority_add(p, 'z', 1); ds_priority_add(p, 'w', 7); ds_priority_add(p, 'v', 7)");
  // The first of equal priorities; removal moves the last element into the gap.
  EXPECT_EQ(f.Str("p = global.p; return ds_priority_find_min(p) + ds_priority_delete_min(p)"
                  "+ ds_priority_delete_min(p) + ds_priority_find_max(p)"),
            "yyzv");
  // v's priority becomes 0.5. A value not in the queue gives 0 for its priority, so the sum is
  // 0.5.
  EXPECT_EQ(f.Real("p = global.p; ds_priority_change_priority(p, 'v', 0.5);"
                   "return ds_priority_find_priority(p, 'v') + ds_priority_find_priority(p, 'q')"),
            0.5);
  // Deleting v leaves x 2 and w 7. Then min gives x, max gives w, the empty queue's delete_min
  // gives 0 and its size is 0: xw00.
  EXPECT_EQ(f.Str("p = global.p; ds_priority_delete_value(p, 'v'); return ds_priority_delete_min(p)"
                  "+ ds_priority_delete_max(p) + string(ds_priority_delete_min(p)) + "
                  "string(ds_priority_size(p))"),
            "xw00");
}

// Priorities (i * 37) % 50 repeat every 50 values, so ties between equal priorities decide the
// results.
TEST(DataStructurePriority, LargeQueueTakesExtremesInPositionOrder) {
  // Enough elements for the value index and a deep tree; priorities repeat.
  CDS_Priority q;
  for (int i = 0; i < 1000; ++i) q.Add(RValue(double(i)), RValue(double((i * 37) % 50)));
  // Value 0 has priority 0 at position 0.
  EXPECT_EQ(q.MinPosition(kDefaultPrecision), 0);
  q.DeleteAt(0);  // 999 (priority 13) moves to 0
  // Since 37 and 50 share no factor, priority 0 falls on every multiple of 50. The minimum taken
  // is the one at the smallest position.
  const int32_t next = q.MinPosition(kDefaultPrecision);
  EXPECT_EQ(q.ValueAt(next).Real(), 50.0);  // the next priority 0, at position 50
  // Priority -1 makes 999 the minimum, at position 0 where the delete moved it.
  EXPECT_TRUE(q.ChangePriority(RValue(999.0), RValue(-1.0), kDefaultPrecision));
  EXPECT_EQ(q.MinPosition(kDefaultPrecision), 0);
  EXPECT_EQ(q.FindPriority(RValue(999.0), kDefaultPrecision)->Real(), -1.0);
  EXPECT_TRUE(q.DeleteValue(RValue(999.0), kDefaultPrecision));
  // Once deleted, the value has no priority to find.
  EXPECT_EQ(q.FindPriority(RValue(999.0), kDefaultPrecision), nullptr);
}

// Add joins two strings, adds two reals and otherwise overwrites; multiply leaves strings alone;
// writes outside the grid are ignored.
TEST(DataStructureGrid, CellRulesRegionsAndDisks) {
  DSFixture f;
  // After this run, (1,1) is 'ab' because the multiply leaves the string, and (2,2) is 'c' because
  // a string added to 3 replaces it. (3,3) is 2 * 4 = 8, and the writes at x 5 and x -1 change
  // nothing.
  f.Run(
      "g = ds_grid_create(5, 4); global.g = g; ds_grid_set(g, 1, 1, 'a'); ds_grid_add(g, 1, 1, "
      "'b');"
      "ds_grid_add(g, 2, 2, 3); ds_grid_add(g, 2, 2, 'c'); ds_grid_add(g, 3, 3, 2); "
      "ds_grid_multiply(g, 3, 3, 4);"
      "ds_grid_multiply(g, 1, 1, 4); ds_grid_set(g, 5, 0, 9); ds_grid_add(g, -1, 0, 9)");
  // The whole-grid sum counts only the real 8, so the result is abc, then 8, 0, 8.
  EXPECT_EQ(f.Str("g = global.g; return ds_grid_get(g, 1, 1) + ds_grid_get(g, 2, 2) + "
                  "string(ds_grid_get(g, 3, 3))"
                  "+ string(ds_grid_get(g, 5, 0)) + string(ds_grid_get_sum(g, 0, 0, 4, 3))"),
            "abc808");
  // Regions run between the corners in either order and are clipped.
  EXPECT_EQ(
      f.Real(
          "g = global.g; ds_grid_clear(g, 0); ds_grid_set_region(g, 10, 10, 3, 2, 1);"
          "return ds_grid_get_sum(g, 4, 3, 0, 0) * 100 + ds_grid_get_mean(g, -5, -5, 4, 3) * 20"),
      404.0);
  // The region set swapped and clipped its corners to x 3..4, y 2..3: four cells of 1. So the
  // previous check gave 4 * 100 + 4 / 20 * 20 = 404. Here the max is 1, and the min of row 3 at x
  // 3..4 is 1: 11.
  EXPECT_EQ(f.Real("g = global.g; return ds_grid_get_max(g, 0, 0, 4, 3) * 10 + ds_grid_get_min(g, "
                   "3, 3, 4, 3)"),
            11.0);
  // A region wholly outside the grid gives 0 for both max and mean.
  EXPECT_EQ(
      f.Real(
          "g = global.g; return ds_grid_get_max(g, 7, 7, 9, 9) + ds_grid_get_mean(g, 7, 7, 9, 9)"),
      0.0);
  // A disk of radius 1 is the centre and its four neighbours.
  EXPECT_EQ(
      f.Real("g = global.g; ds_grid_clear(g, 0); ds_grid_add_disk(g, 2, 2, 1, 2);"
             "return ds_grid_get_sum(g, 0, 0, 4, 3) * 100 + ds_grid_get_disk_mean(g, 2, 2, 1.5)"),
      1000 + 10.0 / 9);
  // Searches report the smallest x, then the smallest y.
  EXPECT_EQ(f.Str("g = global.g; ds_grid_set(g, 4, 0, 'k'); ds_grid_set(g, 3, 3, 'k'); "
                  "ds_grid_set(g, 3, 1, 'k');"
                  "return string(ds_grid_value_exists(g, 0, 0, 4, 3, 'k')) + "
                  "string(ds_grid_value_x(g, 0, 0, 4, 3, 'k'))"
                  "+ string(ds_grid_value_y(g, 0, 0, 4, 3, 'k')) + string(ds_grid_value_x(g, 0, 0, "
                  "2, 3, 'k'))"
                  "+ string(ds_grid_value_disk_y(g, 3, 2, 1, 'k')) + "
                  "string(ds_grid_value_disk_exists(g, 0, 0, 1, 'k'))"),
            "131010");
}

// a holds i * 3 + j at (i, j), and b becomes a 3 by 3 copy. Resizing a to 2 by 4 keeps (1,2) = 5
// and adds (1,3) = 0: 24503. b's columns 0..1 go onto 1..2: 012 012 345. In c the corners are
// swapped, b(1,2) = 2 adds to (0,0) and b(2,2) = 5 to (1,0): 12, 15. b(0,0) = 0 zeroes (1,1).
TEST(DataStructureGrid, ResizeCopyAndGridRegions) {
  DSFixture f;
  EXPECT_EQ(
      f.Str("a = ds_grid_create(3, 3); for (i = 0; i < 3; i += 1) for (j = 0; j < 3; j += 1)"
            "ds_grid_set(a, i, j, i * 3 + j); b = ds_grid_create(1, 1); ds_grid_copy(b, a);"
            "ds_grid_resize(a, 2, 4); r = string(ds_grid_width(a)) + string(ds_grid_height(a))"
            "+ string(ds_grid_get(a, 1, 2)) + string(ds_grid_get(a, 1, 3)) + "
            "string(ds_grid_width(b));"
            // Onto itself: the region is read before it is written.
            "ds_grid_set_grid_region(b, b, 0, 0, 1, 2, 1, 0); for (i = 0; i < 3; i += 1)"
            "for (j = 0; j < 3; j += 1) r += string(ds_grid_get(b, i, j));"
            "c = ds_grid_create(2, 2); ds_grid_clear(c, 10); ds_grid_add_grid_region(c, b, 2, 2, "
            "1, 1, 0, -1);"
            "ds_grid_multiply_grid_region(c, b, 0, 0, 0, 0, 1, 1);"
            "return r + ' ' + string(ds_grid_get(c, 0, 0)) + string(ds_grid_get(c, 1, 0)) + "
            "string(ds_grid_get(c, 1, 1))"),
      "24503012012345 12150");
  // A negative width makes a 0 by 2 grid: 0 * 10 + 2.
  EXPECT_EQ(f.Real("g = ds_grid_create(-3, 2); return ds_grid_width(g) * 10 + ds_grid_height(g)"),
            2.0);
}

// Like the list shuffle, the grid shuffle repeats under a fixed seed and keeps every cell value.
TEST(DataStructureGrid, ShuffleKeepsCellsAndDrawsFromTheGameSeed) {
  DSFixture f;
  const std::string code =
      "random_set_seed(7); g = ds_grid_create(3, 2); for (i = 0; i < 6; i += 1) ds_grid_set(g, i "
      "mod 3, i div 3, i);"
      "ds_grid_shuffle(g); r = ''; for (i = 0; i < 6; i += 1) r += string(ds_grid_get(g, i mod 3, "
      "i div 3));"
      "ds_grid_destroy(g); return r";
  const std::string first = f.Str(code);
  EXPECT_EQ(f.Str(code), first);
  std::string sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, "012345");
  // For seed 7 at least one cell moved.
  EXPECT_NE(first, "012345");
}

}  // namespace
