// The instance functions: finding, nearest and furthest, copying and changing, destroying
// and changing at a point, and activation (deactivated instances skipped everywhere and
// restored in order).
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class InstanceFunctions : public RuntimeTest {
 protected:
  // Objects: ball (with a 10x10 sprite), child of ball, block (no sprite).
  void SetUp() override {
    spr = AddSprite(10, 10, 0, 0, RRect{0, 0, 9, 9});
    ball = AddObject("ball");
    Res().objects.Get(ball)->sprite = spr;
    child = AddObject("child", ball);
    Res().objects.Get(child)->sprite = spr;
    block = AddObject("block");
  }
  void Start() {
    Make().StartGame();
    self = rt->Room()->InstanceAt(0);
  }
  double Num(const std::string& code) {
    RValue v = Exec(code, self);
    EXPECT_FALSE(v.IsString()) << code << ": " << v.ToStdString();
    return v.Real();
  }
  int32_t spr = -1, ball = -1, child = -1, block = -1;
  CInstance* self = nullptr;
};

TEST_F(InstanceFunctions, FindNearestAndFurthestInListOrderWithTies) {
  Place(0, block, 0, 0, 100001);
  Place(0, ball, 10, 0, 100002);
  Place(0, child, -10, 0, 100003);  // the same distance from (0, 0) as 100002
  Place(0, ball, 50, 0, 100004);
  Start();
  struct Case {
    const char* code;
    double result;
  } cases[] = {
      {"return instance_find(ball, 0)", 100002},
      {"return instance_find(ball, 1)", 100003},  // descendants count
      {"return instance_find(ball, 3)", -4},
      {"return instance_find(ball, -1)", -4},
      {"return instance_find(100004, 0)", 100004},
      {"return instance_find(100004, 1)", -4},
      {"return instance_find(all, 0)", 100001},
      {"return instance_nearest(0, 0, ball)", 100002},
      {"return instance_nearest(-9, 0, ball)", 100003},
      {"return instance_nearest(0, 0, all)", 100001},
      {"return instance_nearest(0, 0, 100002)", -4},  // an id finds nothing
      {"return instance_furthest(0, 0, ball)", 100004},
      {"return instance_furthest(30, 0, child)", 100003},
      {"return instance_nearest(0, 0, block + 10)", -4},
  };
  for (const auto& c : cases) EXPECT_EQ(Num(c.code), c.result) << c.code;
  // A destroyed instance is never found.
  EXPECT_EQ(Num("with (100002) instance_destroy(); return instance_nearest(0, 0, ball)"), 100003);
}

TEST_F(InstanceFunctions, CopyGetsANewIdAndChangeKeepsTheId) {
  AddCode(ball, kEvCreate, 0, "show_debug_message('ball created')");
  AddCode(ball, kEvDestroy, 0, "show_debug_message('ball destroyed')");
  AddCode(block, kEvCreate, 0, "show_debug_message('block created')");
  Place(0, ball, 5, 6, 100001);
  Start();
  out.clear();
  Num("tag = 'original'; return 0");
  const double copy = Num("return instance_copy(false)");
  EXPECT_EQ(copy, 100002);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(Exec("return (" + std::to_string(int(copy)) + ").tag", self).ToStdString(), "original");
  EXPECT_EQ(Num("return (100002).x + (100002).y"), 11);
  EXPECT_EQ(Num("return instance_copy(true)"), 100003);
  EXPECT_EQ(Output(), "ball created");
  out.clear();

  // The change keeps the id, the variables and the position; the object's own settings come
  // from the new object.
  Num("instance_change(block, true); return 0");
  EXPECT_EQ(Output("|"), "ball destroyed|block created");
  EXPECT_EQ(Num("return (100001).object_index"), block);
  EXPECT_EQ(Num("return (100001).sprite_index"), -1);
  EXPECT_EQ(Num("return (100001).x"), 5);
  EXPECT_EQ(Exec("return (100001).tag", self).ToStdString(), "original");
  EXPECT_EQ(Num("return instance_number(ball)"), 2);
  EXPECT_EQ(Num("return instance_number(block)"), 1);
  EXPECT_EQ(Num("return instance_find(block, 0)"), 100001);
  // The next new id is not taken by the change.
  EXPECT_GT(Num("return instance_create(0, 0, block)"), 100003);

  // A missing object reports and changes nothing.
  CInstance* other = rt->Room()->InstanceAt(1);
  RValue v = Exec("instance_change(99, false); return object_index", other);
  EXPECT_EQ(v.Real(), ball);
  EXPECT_NE(state->error.last.find("Asking to change into non-existing object: 99"),
            std::string::npos);
}

TEST_F(InstanceFunctions, PositionDestroyAndChangeHitEveryInstanceAtThePoint) {
  Place(0, block, 0, 0, 100001);
  Place(0, ball, 0, 0, 100002);
  Place(0, ball, 5, 5, 100003);
  Place(0, ball, 100, 100, 100004);
  Start();
  Num("position_change(7, 7, block, false); return 0");
  EXPECT_EQ(Num("return instance_number(block)"), 3);
  EXPECT_EQ(Num("return (100003).object_index"), block);
  EXPECT_EQ(Num("return instance_number(ball)"), 1);
  Num("position_destroy(100, 100); return 0");
  EXPECT_EQ(Num("return instance_exists(100004)"), 0);
}

TEST_F(InstanceFunctions, DeactivatedInstancesAreSkippedEverywhereAndRestoredInOrder) {
  AddCode(ball, kEvStep, 0, "global.steps += 1;");
  Place(0, block, 0, 0, 100001);
  Place(0, ball, 10, 10, 100002);
  Place(0, child, 20, 20, 100003);
  Place(0, ball, 300, 300, 100004);
  Start();
  Num("global.steps = 0; instance_deactivate_object(ball); return 0");
  struct Case {
    const char* code;
    double result;
  } skipped[] = {
      {"return instance_number(all)", 1},           {"return instance_exists(100002)", 0},
      {"return instance_find(ball, 0)", -4},        {"return instance_nearest(0, 0, ball)", -4},
      {"return position_meeting(12, 12, all)", 0},  {"n = 0; with (all) n += 1; return n", 1},
      {"return distance_to_object(ball)", 1000000},
  };
  for (const auto& c : skipped) EXPECT_EQ(Num(c.code), c.result) << c.code;
  rt->RunStep();
  EXPECT_EQ(Num("return global.steps"), 0);

  // Restored: in the order they were deactivated, after the live ones.
  Num("instance_activate_object(100004); instance_activate_object(ball); return 0");
  std::vector<int32_t> order;
  for (int32_t i = 0; i < rt->Room()->InstanceCount(); ++i)
    order.push_back(rt->Room()->InstanceAt(i)->id);
  EXPECT_EQ(order, (std::vector<int32_t>{100001, 100004, 100002, 100003}));
  rt->RunStep();
  EXPECT_EQ(Num("return global.steps"), 3);

  // Regions: boxes inside 0..50 x 0..50; the block has no sprite and is tested by its point.
  struct Region {
    const char* code;
    double live;
  } regions[] = {
      {"instance_deactivate_region(0, 0, 50, 50, true, false)", 1},   // only 100004 stays
      {"instance_deactivate_region(0, 0, 50, 50, false, false)", 3},  // 100004 goes
      {"instance_deactivate_region(0, 0, 50, 50, true, true)", 2},    // the caller stays
      {"instance_deactivate_region(11, 11, 5, 5, true, false)", 3},   // 100002's box overlaps
      {"instance_deactivate_all(true)", 1},
      {"instance_deactivate_all(false)", 0},
  };
  for (const auto& c : regions) {
    Num(std::string(c.code) + "; return 0");
    EXPECT_EQ(rt->Room()->InstanceCount(), c.live) << c.code;
    Num("instance_activate_all(); return 0");
    EXPECT_EQ(rt->Room()->InstanceCount(), 4) << c.code;
  }
  Num("instance_deactivate_all(false); return 0");
  Num("instance_activate_region(0, 0, 50, 50, false); return 0");
  ASSERT_EQ(rt->Room()->InstanceCount(), 1);
  EXPECT_EQ(rt->Room()->InstanceAt(0)->id, 100004);
}

}  // namespace
}  // namespace bk
