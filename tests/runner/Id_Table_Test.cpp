/*
 * Tests TIdTable. Ids are handed out starting from the first id given to the constructor, and
 * removed ids are reused lowest first. End stays one past the highest id used even after removals,
 * and Clear restarts numbering at the first id. A shared_ptr held outside the table keeps an entry
 * alive after the entry is removed, and its id is then reused.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/Support_Id_Table.h"

namespace bk {
namespace {

TEST(IdTable, NewEntriesTakeTheLowestFreeIdAtOrAboveTheFirst) {
  TIdTable<int> table(1);
  EXPECT_EQ(table.Add(10), 1);
  EXPECT_EQ(table.Add(20), 2);
  EXPECT_EQ(table.Add(30), 3);
  table.Remove(1);
  table.Remove(3);
  EXPECT_EQ(table.End(), 4);  // removing keeps the size
  for (int id : {-1, 0, 1, 3, 4}) EXPECT_EQ(table.Get(id), nullptr) << id;
  EXPECT_EQ(table.Add(40), 1);
  EXPECT_EQ(table.Add(50), 3);
  EXPECT_EQ(table.Add(60), 4);
  int sum = 0;
  table.ForEach([&](int id, int v) { sum += id * v; });
  EXPECT_EQ(sum, 1 * 40 + 2 * 20 + 3 * 50 + 4 * 60);
  table.Clear();
  EXPECT_FALSE(table.Exists(2));
  EXPECT_EQ(table.Add(70), 1);
}

TEST(IdTable, SharedEntryOutlivesItsRemoval) {
  TIdTable<int, std::shared_ptr<int>> table;
  const int id = table.Add(std::make_shared<int>(7));
  std::shared_ptr<int> held = *table.SlotOf(id);
  table.Remove(id);
  EXPECT_EQ(table.SlotOf(id), nullptr);
  EXPECT_EQ(*held, 7);
  EXPECT_EQ(table.Add(std::make_shared<int>(8)), id);
}

}  // namespace
}  // namespace bk
