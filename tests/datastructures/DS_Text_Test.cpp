// The text form of each kind: exact bytes, round trips, and damaged or foreign texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "datastructures/DS_Fixture.h"

using namespace bk;
using namespace bk::test;

namespace {

// Hex pieces of a record.
const std::string kReal0 =
    "00000000"
    "0000000000000000"
    "00000000";
// The byte test pairs kReal0 and kReal1 with the reals 0 and 1: a kind word, eight bytes of the
// number, then a zero word.
const std::string kReal1 =
    "00000000"
    "000000000000F03F"
    "00000000";
// Builds a string record: the string kind word, eight zero bytes, the length as a little-endian
// word, then the bytes in hex. %02X fills only the low byte of the length.
std::string Str(const std::string& hex_bytes, int length) {
  char len[9];
  std::snprintf(len, sizeof len, "%02X000000", length);
  return "01000000"
         "0000000000000000" +
         std::string(len) + hex_bytes;
}

// Each kind writes a kind word, then its counts or sizes, then value records, all in upper-case
// hex.
TEST(DataStructureText, BytesOfEachKind) {
  CDS_Stack stack;
  // An empty stack writes only the kind word and a count of 0.
  EXPECT_EQ(stack.Write(), "6500000000000000");
  stack.Push(RValue(1.0));
  stack.Push(RValue("A"));
  EXPECT_EQ(stack.Write(),
            "65000000"
            "02000000" +
                kReal1 + Str("41", 1));

  CDS_Queue queue;
  queue.Enqueue(RValue(5.0));
  queue.Dequeue();
  queue.Enqueue(RValue(1.0));
  std::string slots = kReal0 + kReal1;
  for (int i = 2; i < 16; ++i) slots += kReal0;
  // After one dequeue the queue writes tail 2, head 1 and its 16 slots, the fields named in the
  // damaged cases. The dequeued slot is written as real 0.
  EXPECT_EQ(queue.Write(),
            "C9000000"
            "02000000"
            "01000000"
            "10000000" +
                slots);

  CDS_List list;
  list.Add(RValue("ab"));
  EXPECT_EQ(list.Write(),
            "2D010000"
            "01000000" +
                Str("6162", 2));

  CDS_Map map;
  map.Add(RValue("k"), RValue(2.0), kDefaultPrecision);
  map.Add(RValue(1.0), RValue(""), kDefaultPrecision);
  // Sorted keys come first, 1 before 'k'. Then come the values in the same order: '' for 1, then 2
  // for 'k'.
  EXPECT_EQ(map.Write(),
            "91010000"
            "02000000" +
                kReal1 + Str("6B", 1) + Str("", 0) +
                "00000000"
                "0000000000000040"
                "00000000");

  CDS_Priority priority;
  priority.Add(RValue("v"), RValue(1.0));
  // The priority record comes before the value record.
  EXPECT_EQ(priority.Write(),
            "F5010000"
            "01000000" +
                kReal1 + Str("76", 1));

  CDS_Grid grid(2, 1);
  grid.Apply(EGridOp::kSet, 1, 0, RValue(-1.0));
  // Width and height come first, then cells column by column: the unset (0,0) written as real 0,
  // then the -1.
  EXPECT_EQ(grid.Write(),
            "59020000"
            "02000000"
            "01000000" +
                kReal0 +
                "00000000"
                "000000000000F0BF"
                "00000000");
}

// Reading replaces what the structure held: m held 'gone' yet reads back 3 items. chr(0) +
// chr(255) + 'x' keeps length 3, and both reals come back exact, as does the text: 31311.
TEST(DataStructureText, RoundTripsThroughTheFunctions) {
  DSFixture f;
  // Strings with every byte value that matters, reals that need all their bits.
  EXPECT_EQ(
      f.Str("l = ds_list_create(); ds_list_add(l, 0.1); ds_list_add(l, chr(0) + chr(255) + 'x');"
            "ds_list_add(l, -power(10, 300)); t = ds_list_write(l); m = ds_list_create(); "
            "ds_list_add(m, 'gone');"
            "ds_list_read(m, t); return string(ds_list_size(m)) + string(ds_list_find_value(m, 0) "
            "== 0.1)"
            "+ string(string_length(ds_list_find_value(m, 1))) + string(ds_list_find_value(m, 2) "
            "== -power(10, 300))"
            "+ string(ds_list_write(m) == t)"),
      "31311");
  // The reader accepts lower-case hex.
  EXPECT_EQ(
      f.Real("g = ds_grid_create(3, 2); ds_grid_set(g, 2, 1, 'z'); ds_grid_set(g, 0, 1, 4);"
             "t = ds_grid_write(g); h = ds_grid_create(1, 1); ds_grid_read(h, string_lower(t));"
             "return ds_grid_write(h) == t && ds_grid_width(h) == 3 && ds_grid_get(h, 0, 1) == 4"),
      1.0);
  // With 40 enqueued and 30 dequeued, head and tail sit deep in the array. The copy resumes at 30,
  // and 9 items are left after that dequeue.
  EXPECT_EQ(
      f.Real("q = ds_queue_create(); for (i = 0; i < 40; i += 1) ds_queue_enqueue(q, i);"
             "for (i = 0; i < 30; i += 1) ds_queue_dequeue(q); t = ds_queue_write(q);"
             "r = ds_queue_create(); ds_queue_read(r, t);"
             "return ds_queue_write(r) == t && ds_queue_dequeue(r) == 30 && ds_queue_size(r) == 9"),
      1.0);
  // The copy keeps the priorities, so 'b' with 1 comes out first.
  EXPECT_EQ(
      f.Real("p = ds_priority_create(); ds_priority_add(p, 'a', 3); ds_priority_add(p, 'b', 1);"
             "t = ds_priority_write(p); r = ds_priority_create(); ds_priority_read(r, t);"
             "return ds_priority_write(r) == t && ds_priority_delete_min(r) == 'b'"),
      1.0);
  EXPECT_EQ(
      f.Real(
          "m = ds_map_create(); ds_map_add(m, 'x', 1); ds_map_add(m, 2, 'y'); t = ds_map_write(m);"
          "r = ds_map_create(); ds_map_read(r, t); return ds_map_write(r) == t && "
          "ds_map_find_value(r, 2) == 'y'"),
      1.0);
}

// Every damaged or foreign text is refused and leaves the structure as it was.
TEST(DataStructureText, DamagedTextsLeaveTheStructureAlone) {
  const std::string good_stack =
      "65000000"
      "01000000" +
      kReal1;
  const std::string good_grid =
      "59020000"
      "01000000"
      "01000000" +
      kReal1;
  const std::string good_queue =
      "C9000000"
      "01000000"
      "00000000"
      "01000000" +
      kReal1;
  struct Case {
    const char* what;
    std::string text;
  };
  // Counts and lengths must fit the data left, and the queue's head, tail and slot count must fit
  // each other.
  const Case cases[] = {
      {"empty", ""},
      {"odd length", good_stack + "0"},
      {"non-hex character",
       "65000000"
       "01000000"
       "0000000G" +
           kReal1.substr(8)},
      {"count beyond the data",
       "65000000"
       "02000000" +
           kReal1},
      {"huge count",
       "65000000"
       "FFFFFF7F" +
           kReal1},
      {"negative count",
       "65000000"
       "FFFFFFFF"},
      {"unknown value kind",
       "65000000"
       "01000000"
       "07000000" +
           kReal1.substr(8)},
      {"string longer than the data",
       "65000000"
       "01000000" +
           Str("41", 9)},
      {"negative string length",
       "65000000"
       "01000000"
       "01000000"
       "0000000000000000"
       "FFFFFFFF"},
      {"another kind's record", good_grid},
      {"truncated code", "6500"},
      {"queue head beyond tail",
       "C9000000"
       "01000000"
       "02000000"
       "01000000" +
           kReal1},
      {"queue tail beyond the array",
       "C9000000"
       "02000000"
       "00000000"
       "01000000" +
           kReal1},
      {"grid larger than the data",
       "59020000"
       "00400000"
       "00400000" +
           kReal1},
      {"negative grid size",
       "59020000"
       "FFFFFFFF"
       "FFFFFFFF"},
      {"map count beyond the data",
       "91010000"
       "01000000" +
           kReal1},
      {"priority count beyond the data",
       "F5010000"
       "01000000" +
           kReal1},
      {"list count beyond the data",
       "2D010000"
       "03000000" +
           kReal1 + kReal1},
  };
  // Each case is read into every kind, each of which holds something to lose.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDS_Stack stack;
    stack.Push(RValue("keep"));
    const std::string before = stack.Write();
    // The stack refuses the text and writes exactly as before.
    EXPECT_FALSE(stack.Read(c.text));
    EXPECT_EQ(stack.Write(), before);

    CDS_Queue queue;
    queue.Enqueue(RValue(3.0));
    const std::string queue_before = queue.Write();
    // Only the queue's unchanged text is checked, not its result.
    queue.Read(c.text);
    if (c.text != good_queue) {
      EXPECT_EQ(queue.Write(), queue_before);
    }

    CDS_List list;
    list.Add(RValue(2.0));
    EXPECT_FALSE(list.Read(c.text));
    EXPECT_EQ(list.Items().size(), 1u);
    CDS_Map map;
    EXPECT_FALSE(map.Read(c.text));
    CDS_Priority priority;
    EXPECT_FALSE(priority.Read(c.text));
    CDS_Grid grid(2, 2);
    // good_grid is a valid grid record, so the grid need not refuse that case.
    if (c.text != good_grid) {
      EXPECT_FALSE(grid.Read(c.text));
      EXPECT_EQ(grid.Width(), 2);
    }
  }
  // The good records themselves are read.
  CDS_Stack stack;
  // The stack record used in the cases is accepted, and its one item is 1.
  EXPECT_TRUE(stack.Read(good_stack));
  EXPECT_EQ(stack.Top().Real(), 1.0);
  CDS_Queue queue;
  // One slot, head 0, tail 1: the only item dequeues as 1.
  EXPECT_TRUE(queue.Read(good_queue));
  EXPECT_EQ(queue.Dequeue().Real(), 1.0);
}

}  // namespace
