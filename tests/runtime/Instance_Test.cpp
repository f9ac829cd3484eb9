// Instance fields and their coupled setters, motion, the bounding box, and the room's
// instance containers.
#include <cmath>

#include "Runtime_Fixture.h"
#include "runtime/Room_Main.h"

namespace bk {
namespace {

TEST(InstanceMotion, SpeedAndDirectionFollowEachOther) {
  CInstance i(nullptr, 100001, -1, 0, 0);
  i.SetHspeed(3);
  i.SetVspeed(-4);
  EXPECT_EQ(i.speed, 5);
  EXPECT_NEAR(i.direction, 53.130102, 1e-5);
  i.SetHspeed(0);
  i.SetVspeed(2);
  EXPECT_EQ(i.direction, 270);  // exactly, not through atan2

  struct Case {
    double set, stored;
  } dirs[] = {{450, 90}, {-90, 270}, {360, 0}, {720.5, 0.5}};
  for (const auto& c : dirs) {
    CInstance j(nullptr, 100002, -1, 0, 0);
    j.SetSpeed(2);
    j.SetDirection(c.set);
    EXPECT_DOUBLE_EQ(j.direction, c.stored) << c.set;
  }
  // Direction 90 at speed 2: vspeed is snapped to exactly -2, hspeed to exactly 0.
  CInstance k(nullptr, 100003, -1, 0, 0);
  k.SetDirection(90);
  k.SetSpeed(2);
  EXPECT_EQ(k.hspeed, 0);
  EXPECT_EQ(k.vspeed, -2);
  // Setting the same speed again recomputes nothing.
  k.hspeed = 7;
  k.SetSpeed(2);
  EXPECT_EQ(k.hspeed, 7);
}

TEST(InstanceMotion, FrictionStopsWithoutReversingAndGravityAdds) {
  struct Case {
    double speed, friction, after;
  } cases[] = {{3, 1, 2}, {0.5, 1, 0}, {-0.5, 1, 0}, {-3, 1, -2}, {0, 1, 0}};
  for (const auto& c : cases) {
    CInstance i(nullptr, 100001, -1, 0, 0);
    i.SetSpeed(c.speed);
    i.friction = c.friction;
    i.ApplyFrictionAndGravity();
    EXPECT_DOUBLE_EQ(i.speed, c.after) << c.speed;
  }
  CInstance g(nullptr, 100001, -1, 0, 0);
  g.gravity = 0.5;  // gravity_direction 270 by default: downwards
  g.ApplyFrictionAndGravity();
  g.ApplyFrictionAndGravity();
  EXPECT_EQ(g.vspeed, 1);
  EXPECT_EQ(g.direction, 270);
}

TEST(InstanceAlarm, OutOfRangeReadsMinusOneAndIgnoresWrites) {
  CInstance i(nullptr, 100001, -1, 0, 0);
  i.SetAlarm(12, 5);
  i.SetAlarm(-1, 5);
  EXPECT_EQ(i.GetAlarm(12), -1);
  for (int a = 0; a < kAlarmCount; ++a) EXPECT_EQ(i.GetAlarm(a), -1);
}

class InstanceBoxTest : public RuntimeTest {};

TEST_F(InstanceBoxTest, BoundingBoxFollowsPositionScaleAngleAndSprite) {
  const int32_t spr = AddSprite(32, 32, 16, 16, {0, 0, 31, 31});
  const int32_t one = AddSprite(8, 8, 0, 0, {0, 0, 7, 7}, 1);
  const int32_t obj = AddObject("obj");
  Res().objects.Get(obj)->sprite = spr;
  CInstance i(&Res(), 100001, obj, 100, 100);
  EXPECT_EQ(i.bbox_left, 84);
  EXPECT_EQ(i.bbox_right, 115);
  i.SetXscale(2);
  EXPECT_EQ(i.bbox_left, 68);
  EXPECT_EQ(i.bbox_right, 131);
  i.SetXscale(-1);
  EXPECT_LE(i.bbox_left, i.bbox_right);
  i.SetXscale(1);
  i.SetAngle(90);
  EXPECT_EQ(i.bbox_right - i.bbox_left, 31);
  EXPECT_EQ(i.bbox_bottom - i.bbox_top, 31);
  i.SetAngle(0);
  i.SetPosition(0, 0);
  EXPECT_EQ(i.bbox_top, -16);
  // A sprite with fewer images resets image_index; no sprite gives the empty box.
  i.image_index = 3;
  i.SetSprite(one);
  EXPECT_EQ(i.image_index, 0);
  i.SetSprite(-1);
  EXPECT_EQ(i.bbox_left, kNoBoundingBox);
  EXPECT_EQ(i.bbox_bottom, kNoBoundingBox);
  // The mask sprite wins over the sprite.
  i.SetSprite(spr);
  i.SetMask(one);
  EXPECT_EQ(i.bbox_left, 0);
  EXPECT_EQ(i.bbox_right, 7);
}

TEST_F(InstanceBoxTest, ContainersKeepOrderAndDescendants) {
  const int32_t parent = AddObject("parent");
  const int32_t child = AddObject("child", parent);
  const int32_t other = AddObject("other");
  CRunRoom room(Res(), Room(0));
  int32_t last = 100000;
  CInstance* a = room.AddInstance(last, child, 0, 0);
  CInstance* b = room.AddInstance(last, parent, 0, 0);
  CInstance* c = room.AddInstance(last, other, 0, 0);
  EXPECT_EQ(a->id, 100001);
  EXPECT_EQ(c->id, 100003);
  EXPECT_EQ(room.ObjectInstances(parent), (std::vector<CInstance*>{b}));
  EXPECT_EQ(room.DescendantInstances(parent), (std::vector<CInstance*>{a, b}));
  // Depth sort: highest first, equal depths keep their order.
  a->depth = 0;
  b->depth = 5;
  c->depth = 0;
  room.SortByDepth();
  EXPECT_EQ(room.InstanceAt(0), b);
  EXPECT_EQ(room.InstanceAt(1), a);
  EXPECT_EQ(room.InstanceAt(2), c);
  // Deactivation moves out of every list; destruction frees.
  a->deactivated = true;
  room.ApplyActivation();
  EXPECT_EQ(room.InstanceCount(), 2);
  EXPECT_EQ(room.DescendantInstances(parent), (std::vector<CInstance*>{b}));
  EXPECT_EQ(room.FindById(100001), a);
  a->deactivated = false;
  room.ApplyActivation();
  EXPECT_EQ(room.InstanceAt(2), a);
  c->destroyed = true;
  room.RemoveDestroyed();
  EXPECT_EQ(room.InstanceCount(), 2);
  EXPECT_TRUE(room.ObjectInstances(other).empty());
}

// The depth sort gives what moving each instance forward past strictly smaller depths gives:
// ties keep their order, -0 and 0 tie, and a NaN depth is passed by nothing and passes
// nothing.
TEST_F(InstanceBoxTest, DepthSortMovesPastStrictlySmallerDepthsOnly) {
  const int32_t obj = AddObject("obj");
  const double nan = std::nan("");
  const std::vector<std::vector<double>> cases = {
      {3, 1, 2, 1, 3, 0, -0.0, 0, 2, 2, -5, 7},
      {0, 0, 0},
      {1, nan, 5, 2, nan, 9, 2},
      {nan, 1, 2},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    CRunRoom room(Res(), Room(0));
    int32_t last = 100000;
    std::vector<CInstance*> expected;
    for (double d : cases[k]) {
      CInstance* inst = room.AddInstance(last, obj, 0, 0);
      inst->depth = d;
      expected.push_back(inst);
    }
    for (size_t i = 1; i < expected.size(); ++i)
      for (size_t j = i; j > 0 && expected[j - 1]->depth < expected[j]->depth; --j)
        std::swap(expected[j - 1], expected[j]);
    room.SortByDepth();
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(room.InstanceAt(int32_t(i)), expected[i]) << k << " " << i;
  }
  // Many instances in memory order of alternating depths, as a room start makes them.
  CRunRoom room(Res(), Room(0));
  int32_t last = 100000;
  for (int i = 0; i < 3000; ++i) room.AddInstance(last, obj, 0, 0)->depth = i % 7;
  room.SortByDepth();
  for (int i = 1; i < 3000; ++i) {
    const CInstance* before = room.InstanceAt(i - 1);
    const CInstance* at = room.InstanceAt(i);
    ASSERT_TRUE(before->depth > at->depth || (before->depth == at->depth && before->id < at->id))
        << i;
  }
}

TEST_F(InstanceBoxTest, CopyTakesEveryFieldButThePathStart) {
  const int32_t obj = AddObject("obj");
  CInstance a(&Res(), 100001, obj, 5, 6);
  a.alarm[3] = 9;
  a.variables.Set(100000, 0, RValue(4.0));
  a.creation_code = "x = 1";
  a.path_xstart = 11;
  CInstance b(&Res(), 100002, obj, 0, 0);
  b.path_xstart = 22;
  b.Copy(a);
  EXPECT_EQ(b.id, 100001);
  EXPECT_EQ(b.alarm[3], 9);
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.creation_code, "x = 1");
  EXPECT_EQ(b.path_xstart, 22);
  RValue v;
  EXPECT_TRUE(b.variables.Get(100000, 0, v));
  EXPECT_EQ(v.Real(), 4);
}

}  // namespace
}  // namespace bk
