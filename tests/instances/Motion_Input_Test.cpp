// The motion functions (contact, outside, plain and precise bounce, random, snap, wrap,
// distances), the motion actions, and the per-step keyboard and mouse functions.
#include <cmath>

#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

// Fixture for the motion and collision tests: SetUp registers three objects, Start places the
// mover with id 100001 and starts the game, and Num runs code with the mover as self.
class MotionFunctions : public RuntimeTest {
 protected:
  // mover: 10x10 box at its position; wall: solid, 10 wide and 100 high; rock: a 10x10
  // non-solid obstacle.
  void SetUp() override {
    mover = AddObject("mover");
    Res().objects.Get(mover)->sprite = AddSprite(10, 10, 0, 0, RRect{0, 0, 9, 9});
    wall = AddObject("wall");
    Res().objects.Get(wall)->sprite = AddSprite(10, 100, 0, 0, RRect{0, 0, 9, 99});
    // Only the wall is solid, so the solid-only functions pass through the rock while the all
    // variants stop at it.
    Res().objects.Get(wall)->solid = true;
    rock = AddObject("rock");
    Res().objects.Get(rock)->sprite = AddSprite(10, 10, 0, 0, RRect{0, 0, 9, 9});
  }
  // The mover at (x, y), then the other placed instances; the game started.
  void Start(double x, double y) {
    Place(0, mover, x, y, 100001);
    // Each instance is swapped with the front one in turn, which brings the mover, placed last, to
    // the front; [a, b, mover] becomes [mover, a, b].
    for (auto& i : Room(0).instances) std::swap(i, Room(0).instances.front());
    Make().StartGame();
    // The mover is looked up by its id rather than by position, so the swap above is not needed to
    // find it.
    self = rt->Room()->FindById(100001);
    ASSERT_NE(self, nullptr);
  }
  double Num(const std::string& code) {
    RValue v = Exec(code, self);
    EXPECT_FALSE(v.IsString()) << code << ": " << v.ToStdString();
    return v.Real();
  }
  int32_t mover = -1, wall = -1, rock = -1;
  CInstance* self = nullptr;
};

// The wall's box spans x 30..39; a 10-wide mover touching it from the left stands at x 20, its box
// 20..29.
TEST_F(MotionFunctions, ContactStopsTouchingAndMaxdistZeroOrNegativeMeansAThousand) {
  struct Case {
    double wall_x, start_x;
    const char* call;
    double end_x;
  } cases[] = {
      {2000, 0, "move_contact_solid(0, 0)", 1000},
      {2000, 0, "move_contact_solid(0, -3)", 1000},
      {2000, 0, "move_contact_solid(0, 5)", 5},
      {30, 0, "move_contact_solid(0, 0)", 20},
      {30, 25, "move_contact_solid(0, 0)", 25},  // not free where it stands: stays
      {30, 25, "move_outside_solid(180, -1)", 20},
      {30, 25, "move_outside_solid(180, 2)", 23},
      {30, 0, "move_outside_solid(180, -1)", 0},  // already free: stays
      {30, 0, "move_contact(0)", 20},
      {30, 25, "move_contact(180)", 20},
  };
  // Each case rebuilds the room and restarts the game, so no case sees another's moves.
  for (const auto& c : cases) {
    Room(0).instances.clear();
    // Placed at y -50, the 100-high wall covers rows -50..49, which include the mover's rows 0..9.
    Place(0, wall, c.wall_x, -50, 100002);
    Start(c.start_x, 0);
    Num(std::string(c.call) + "; return 0");
    EXPECT_DOUBLE_EQ(self->x, c.end_x) << c.call << " from " << c.start_x;
  }
  // The all variants also stop at non-solid instances.
  Room(0).instances.clear();
  Place(0, rock, 30, 0, 100002);
  Start(0, 0);
  // A maximum distance of 50 takes the mover to x 50 past the non-solid rock, while the all
  // variant stops it at 20, against the rock's left edge.
  EXPECT_EQ(Num("move_contact_solid(0, 50); return x"), 50);
  EXPECT_EQ(Num("x = 0; move_contact_all(0, 50); return x"), 20);
  EXPECT_EQ(Num("x = 25; move_outside_all(180, -1); return x"), 20);
}

TEST_F(MotionFunctions, PlainBounceOffAVerticalWallNegatesOnlyHspeed) {
  Place(0, wall, 30, -50, 100002);
  Start(15, 0);
  // From x 15 a step of 10 puts the box at 25..34, inside the wall; the vertical step alone stays
  // free, so only hspeed flips.
  Num("hspeed = 10; vspeed = 2; move_bounce_solid(false); return 0");
  EXPECT_EQ(self->hspeed, -10);
  EXPECT_EQ(self->vspeed, 2);
  // Against all instances only: a solid-only bounce ignores the rock.
  Num("x = 100; y = 200; hspeed = 0; vspeed = 5; return 0");
  // The rock's rows 212..221 meet the mover's box after a step of 5 (rows 205..214), but it is not
  // solid, so a solid-only bounce leaves vspeed alone.
  Num("instance_create(100, 212, rock); move_bounce_solid(false); return 0");
  EXPECT_EQ(self->vspeed, 5);
  Num("move_bounce_all(false); return 0");
  EXPECT_EQ(self->vspeed, -5);
  // Only the diagonal is blocked (a corner): both are negated.
  Num("x = 0; y = 200; hspeed = 11; vspeed = 11; move_bounce_all(false); return 0");
  EXPECT_EQ(self->hspeed, 11);  // the rock at (100, 212) is not near
  // From (88, 200) the horizontal step alone (box x 92..101) and the vertical step alone (box y
  // 204..213) miss the rock; only both together overlap its corner at x 100, y 212.
  Num("x = 88; y = 200; xprevious = 88; yprevious = 200; hspeed = 4; vspeed = 4; "
      "move_bounce_all(false); return 0");
  EXPECT_EQ(self->hspeed, -4);
  EXPECT_EQ(self->vspeed, -4);
  // Inside a wall the instance first goes back to its previous position.
  Num("x = 32; y = 0; xprevious = 15; yprevious = 0; hspeed = 10; vspeed = 0; "
      "move_bounce(false); return 0");
  EXPECT_EQ(self->x, 15);
  EXPECT_EQ(self->hspeed, -10);
}

TEST_F(MotionFunctions, PreciseBounceMirrorsAroundTheFreeDirections) {
  Place(0, wall, 30, -50, 100002);
  Start(15, 0);
  // Heading 0 at speed 10 from x 15 hits the wall, so the direction is mirrored to 180.
  Num("motion_set(0, 10); move_bounce_solid(true); return 0");
  EXPECT_NEAR(self->direction, 180, 1e-9);
  // Nothing blocked: nothing changes.
  Num("x = 300; motion_set(40, 10); move_bounce_solid(true); return 0");
  EXPECT_NEAR(self->direction, 40, 1e-9);
}

// The distances are measured from the mover's 10x10 box at the origin, not from its point: the
// point (19, 0) is 19 - 9 = 10 away, and (-3, 13) is 3 across and 4 down, so 5.
TEST_F(MotionFunctions, DistancesSnapTowardsWrapAndRandom) {
  Place(0, wall, 30, -50, 100002);
  Start(0, 0);
  struct Case {
    const char* code;
    double result;
  } cases[] = {
      {"return distance_to_point(19, 0)", 10},
      {"return distance_to_point(5, 5)", 0},
      {"return distance_to_point(-3, 13)", 5},
      {"return distance_to_object(wall)", 21},
      {"return distance_to_object(mover)", 1000000},  // the caller itself is excluded
      {"return distance_to_object(all)", 21},
      {"x = 25; y = 7; move_snap(16, 0); return x * 1000 + y", 32007},
      {"x = 32.0005; return place_snapped(16, 0)", 1},
      {"x = 33; return place_snapped(16, 0)", 0},
      {"return action_if_aligned(0, 0)", 1},
      {"x = 0; y = 0; move_towards_point(3, 4, 10); return hspeed * 100 + vspeed", 608},
      {"x = -1; y = -1; move_wrap(true, false, 0); return x * 1000 + y", 639000 - 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(Num(c.code), c.result, 1e-9) << c.code;

  // Random positions keep the box inside the room, on the snap grid and free of the wall.
  for (int i = 0; i < 50; ++i) {
    Num("move_random(16, 8); return 0");
    EXPECT_GE(self->bbox_left, 0);
    EXPECT_LE(self->bbox_right, 639 + 1);
    EXPECT_EQ(std::fmod(self->x, 16), 0);
    EXPECT_EQ(std::fmod(self->y, 8), 0);
    EXPECT_EQ(Num("return place_free(x, y)"), 1);
  }
}

TEST_F(MotionFunctions, ActionsUseTheMotionAndCollisionFunctions) {
  Place(0, wall, 30, -50, 100002);
  Place(0, rock, 100, 100, 100003);
  Start(0, 0);
  struct Case {
    const char* code;
    double result;
  } cases[] = {
      {"return action_if_empty(25, 0, 0)", 0},
      {"return action_if_empty(95, 95, 0)", 1},  // the rock is not solid
      {"return action_if_empty(95, 95, 1)", 0},
      {"return action_if_collision(95, 95, 1)", 1},
      {"return action_if_object(rock, 95, 95)", 1},
      {"return action_if_object(wall, 95, 95)", 0},
      {"x = 0; action_move_contact(0, 0, 0); return x", 20},
      {"x = 15; hspeed = 10; vspeed = 0; action_bounce(false, 0); return hspeed", -10},
      {"action_kill_position(105, 105); return instance_exists(rock)", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Num(c.code), c.result) << c.code;
  // Relative: the position is an offset from the caller.
  rt->event.argument_relative = true;
  EXPECT_EQ(Num("x = 0; return action_if_object(wall, 25, 0)"), 1);
  EXPECT_EQ(Num("x = 100; return action_if_object(wall, 25, 0)"), 0);
  rt->event.argument_relative = false;
  Num("action_change_object(rock, false); return 0");
  EXPECT_EQ(rt->Room()->FindById(100001)->object_index, rock);
}

// The game starts in SetUp, and Num runs code without a self instance.
class InputFunctions : public RuntimeTest {
 protected:
  void SetUp() override { Make().StartGame(); }
  double Num(const std::string& code) {
    RValue v = Exec(code);
    EXPECT_FALSE(v.IsString()) << code << ": " << v.ToStdString();
    return v.Real();
  }
};

// Key 37 is the one the tests name vk_left; its pressed flag and the wheel last until the next
// step, while the held state stays.
TEST_F(InputFunctions, PressedReleasedFlagsLastOneStep) {
  rt->KeyDown(37);
  rt->MouseDown(2);
  rt->Wheel(1);
  struct Case {
    const char* code;
    double result;
  } down[] = {
      {"return keyboard_check_pressed(vk_left)", 1},
      {"return keyboard_check_pressed(vk_anykey)", 1},
      {"return keyboard_check_pressed(vk_nokey)", 0},
      {"return keyboard_check_pressed(300)", 0},
      {"return keyboard_check_released(vk_left)", 0},
      {"return mouse_check_button_pressed(mb_right)", 1},
      {"return mouse_check_button_pressed(mb_any)", 1},
      {"return mouse_check_button_pressed(mb_none)", 0},
      {"return mouse_check_button_pressed(7)", 0},
      {"return mouse_wheel_up() * 10 + mouse_wheel_down()", 10},
  };
  for (const auto& c : down) EXPECT_EQ(Num(c.code), c.result) << c.code;
  rt->RunStep();
  EXPECT_EQ(Num("return keyboard_check_pressed(vk_left) + keyboard_check(vk_left) * 10"), 10);
  EXPECT_EQ(Num("return mouse_wheel_up()"), 0);
  rt->KeyUp(37);
  rt->MouseUp(2);
  EXPECT_EQ(Num("return keyboard_check_released(vk_left)"), 1);
  EXPECT_EQ(Num("return mouse_check_button_released(mb_right)"), 1);
  // Clearing one key or button forgets all three of its states.
  EXPECT_EQ(Num("keyboard_clear(vk_left); return keyboard_check_released(vk_left)"), 0);
  EXPECT_EQ(Num("mouse_clear(mb_right); return mouse_check_button_released(mb_right)"), 0);
}

TEST_F(InputFunctions, KeyMapAndSimulatedKeys) {
  // The map starts as the identity; after mapping, a physical 37 reads as vk_right and not as
  // vk_left, so the check gives 10.
  EXPECT_EQ(Num("return keyboard_get_map(vk_left)"), 37);
  Num("keyboard_set_map(vk_left, vk_right); return 0");
  EXPECT_EQ(Num("return keyboard_get_map(vk_left)"), 39);
  rt->KeyDown(37);
  EXPECT_EQ(Num("return keyboard_check(vk_right) * 10 + keyboard_check(vk_left)"), 10);
  Num("keyboard_unset_map(); keyboard_key_release(vk_right); return 0");
  // After unsetting, the map of vk_left is 37 again and vk_right is released: 37 * 10 + 0 = 370.
  EXPECT_EQ(Num("return keyboard_get_map(vk_left) * 10 + keyboard_check(vk_right)"), 370);
  Num("keyboard_key_press(ord('A')); return 0");
  // A simulated press sets both the pressed flag and the last key: 1 * 1000 + 65 = 1065.
  EXPECT_EQ(Num("return keyboard_check_pressed(ord('A')) * 1000 + keyboard_lastkey"), 1065);
}

TEST_F(InputFunctions, SleepWaitsOnTheVirtualClock) {
  const int64_t before = rt->Clock().time_us();
  Num("sleep(250); return 0");
  // sleep takes milliseconds and the clock counts microseconds, so 250 ms advance it by 250000.
  EXPECT_EQ(rt->Clock().time_us() - before, 250000);
}

}  // namespace
}  // namespace bk
