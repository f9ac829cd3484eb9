/*
 * Tests the script collision functions by compiling and running expressions in a small room for
 * which the fixture itself is the script host. Instances are kept in a vector in the order they
 * are added, with ids starting at 100001. The host finds instances by id and visits the live ones
 * that match a target. This lets the place, instance, position and collision queries run without a
 * full runtime.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/Function_Collision.h"
#include "runtime/Instance_Collision.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"

namespace bk {
namespace {

// A room stand-in: instances in list order, objects 0 (solid 16x16 sprite) and 1 (a child
// of 0, same sprite), and the collision functions registered.
class CollisionFunctions : public ::testing::Test, public IScriptHost {
 protected:
  void SetUp() override {
    CSprite sprite;
    // The tests below rely on this opaque 16x16 image giving an instance at (x, y) a box that
    // covers x..x+15.
    TBitmap32 image(16, 16, 0xFF000000u);
    sprite.images.push_back(image);
    sprite.masks.push_back(BuildMask(&image, 0, kMaskPrecise, {}, kMaskBoxFull));
    sprite.bbox = sprite.masks[0].bbox;
    res.sprites.Add("spr", sprite);
    CObject wall;
    wall.sprite = 0;
    wall.solid = true;
    res.objects.Add("wall", wall);
    CObject child = wall;
    child.solid = false;
    // The child keeps the wall's sprite but is not solid, and it names object 0 as its parent.
    child.parent = 0;
    res.objects.Add("child", child);
    settings.DisplayErrors = false;
    state = std::make_unique<ScriptState>(&settings, this);
    RegisterCollisionFunctions(*state);
  }

  CInstance* Add(int32_t object, double x, double y) {
    // The expected ids, such as 100003 for the third instance added, follow from this numbering.
    room.push_back(std::make_unique<CInstance>(&res, 100001 + int32_t(room.size()), object, x, y));
    return room.back().get();
  }

  double Eval(CInstance* self, const std::string& expression) {
    CCode code(expression, true);
    EXPECT_TRUE(code.Compile(*state)) << state->error.text;
    RValue result;
    // The calling instance is passed both as self and as other.
    EXPECT_TRUE(bk::Run(*state, self, self, code, result)) << state->error.text;
    return result.Real();
  }

  CScriptInstance* FindInstance(int32_t id) override {
    for (auto& i : room)
      if (i->id == id) return i.get();
    return nullptr;
  }
  void ForEachTarget(int32_t target, InstanceVisitor visit) override {
    for (auto& i : room) {
      if (!i->IsLive()) continue;
      bool matches = target == kOwnerAll || i->object_index == target ||
                     (target == 0 && i->object_index == 1);  // the child counts as a wall
      // A false return from the visitor ends the walk, so queries that stop at their first match
      // find the earliest instance in list order.
      if (matches && !visit(i.get())) return;
    }
  }

  GameResources res;
  RLanguageSettings settings;
  std::unique_ptr<ScriptState> state;
  std::vector<std::unique_ptr<CInstance>> room;
};

TEST_F(CollisionFunctions, PlaceAndPosition) {
  CInstance* self = Add(1, 0, 0);
  CInstance* wall = Add(0, 40, 0);
  Add(1, 80, 0);
  // At x 30, self covers 30..45 and overlaps the wall's box at 40..55.
  EXPECT_EQ(Eval(self, "place_free(30, 0)"), 0);
  // At x 24, self covers 24..39, which ends one pixel before the wall at 40.
  EXPECT_EQ(Eval(self, "place_free(24, 0)"), 1) << "touching boxes do not collide";
  EXPECT_EQ(self->x, 0) << "moved back";
  EXPECT_EQ(self->bbox_left, 0);
  // At x 70, self covers 70..85 and meets only the third instance at 80..95, an object-1 child
  // that is not solid.
  EXPECT_EQ(Eval(self, "place_free(70, 0)"), 1) << "the child object is not solid";
  EXPECT_EQ(Eval(self, "place_empty(70, 0)"), 0);
  EXPECT_EQ(Eval(self, "instance_place(70, 0, 0)"), 100003) << "descendants count";
  // Instance 100002 is the wall at 40..55, outside 70..85, so the result is -4, the value returned
  // when nothing is found.
  EXPECT_EQ(Eval(self, "instance_place(70, 0, 100002)"), -4);
  EXPECT_EQ(Eval(self, "place_meeting(45, 0, 100002)"), 1);
  // The point (45, 3) lies inside the wall's box.
  EXPECT_EQ(Eval(self, "instance_position(45, 3, 0)"), 100002);
  EXPECT_EQ(Eval(self, "position_empty(30, 3)"), 1);
  wall->destroyed = true;
  EXPECT_EQ(Eval(self, "place_free(30, 0)"), 1) << "destroyed instances are skipped";
}

TEST_F(CollisionFunctions, CollisionShapesAndNotMe) {
  CInstance* self = Add(0, 0, 0);
  Add(0, 100, 100);
  // The last argument excludes the caller: with 0, self's box 0..15 holds the point (5, 5); with
  // 1, nothing is found.
  EXPECT_EQ(Eval(self, "collision_point(5, 5, -3, 1, 0)"), 100001);
  EXPECT_EQ(Eval(self, "collision_point(5, 5, -3, 1, 1)"), -4);
  EXPECT_EQ(Eval(self, "collision_rectangle(120, 120, 90, 90, 0, 1, 1)"), 100002);
  // A circle of radius 0 at (108, 108) is a point inside the second instance's box at 100..115.
  EXPECT_EQ(Eval(self, "collision_circle(108, 108, 0, -3, 1, 0)"), 100002);
  // The nearest corner of that box, (115, 115), is about 21 away from (130, 130), more than the
  // radius of 10.
  EXPECT_EQ(Eval(self, "collision_circle(130, 130, 10, -3, 1, 0)"), -4);
  EXPECT_EQ(Eval(self, "collision_ellipse(95, 95, 130, 130, -3, 1, 0)"), 100002);
  // At x 100 the line is near y 102, so it passes through the second instance's box.
  EXPECT_EQ(Eval(self, "collision_line(-10, 50, 200, 150, -3, 1, 1)"), 100002);
  // A horizontal line at y 50 passes below self's 0..15 and above the other box at 100..115.
  EXPECT_EQ(Eval(self, "collision_line(-10, 50, 200, 50, -3, 1, 0)"), -4);
}

}  // namespace
}  // namespace bk
