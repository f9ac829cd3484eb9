// Structures live for one run of the game: ending or restarting it frees them all.
#include <gtest/gtest.h>

#include "datastructures/Function_Data_Structures.h"
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class DSLifecycle : public RuntimeTest {
 protected:
  // Builds the runtime with a data structure family added. The family is kept in a member so the
  // test can look into it after the game ends.
  int PlayWithFamily(int64_t frames) {
    return MakeWith(Options(frames),
                    [this](CRuntime& r) {
                      family = MakeDataStructureFamily(*state);
                      r.AddFamily(family.get());
                    })
        .RunGame();
  }
  std::unique_ptr<CDataStructureFamily> family;
};

// Each game start prints ids 000 and list 0's size 1. Since the restart frees every structure, the
// second start gets the same ids again.
TEST_F(DSLifecycle, RestartAndGameEndFreeEveryStructure) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvOther, kOtherGameStart,
          "l = ds_list_create(); ds_list_add(l, 5); g = ds_grid_create(2, 2); m = ds_map_create();"
          "show_debug_message(string(l) + string(g) + string(m) + string(ds_list_size(0)))");
  AddCode(a, kEvStep, kStepNormal, "game_restart()");
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(PlayWithFamily(2), 0);
  EXPECT_EQ(Output(", "), "0001, 0001");
  // After the game ends, id 0 reaches no list or grid.
  EXPECT_EQ(family->data.lists.Get(0), nullptr);
  EXPECT_EQ(family->data.grids.Get(0), nullptr);
}

}  // namespace
}  // namespace bk
