// The path functions and actions in a running game: the table of paths, queries and edits,
// following a path through the game loop, and the End Of Path event.
#include <gtest/gtest.h>

#include "motion/Motion_Fixture.h"
#include "resources/Action_Class.h"
#include "script/Code_Function.h"
#include "support/Action_Call.h"

namespace bk {
namespace {

using PathFunctions = MotionGameTest;

using test::Call;

// Looks up every path, drawing and motion-planning function by name in the running game's function
// table and checks the argument count it was registered with.
TEST_F(PathFunctions, EveryFunctionIsRegisteredWithItsArgumentCount) {
  StartGame();
  const std::pair<const char*, int32_t> rows[] = {
      {"path_name", 1},
      {"path_exists", 1},
      {"path_get_name", 1},
      {"path_get_length", 1},
      {"path_get_kind", 1},
      {"path_get_closed", 1},
      {"path_get_precision", 1},
      {"path_get_number", 1},
      {"path_get_point_x", 2},
      {"path_get_point_y", 2},
      {"path_get_point_speed", 2},
      {"path_get_x", 2},
      {"path_get_y", 2},
      {"path_get_speed", 2},
      {"path_set_kind", 2},
      {"path_set_closed", 2},
      {"path_set_precision", 2},
      {"path_add", 0},
      {"path_duplicate", 1},
      {"path_assign", 2},
      {"path_append", 2},
      {"path_delete", 1},
      {"path_add_point", 4},
      {"path_insert_point", 5},
      {"path_change_point", 5},
      {"path_delete_point", 2},
      {"path_clear_points", 1},
      {"path_reverse", 1},
      {"path_mirror", 1},
      {"path_flip", 1},
      {"path_rotate", 2},
      {"path_scale", 3},
      {"path_shift", 3},
      {"path_start", 4},
      {"path_end", 0},
      {"draw_path", 4},
      {"action_path", 4},
      {"action_path_old", 3},
      {"action_path_end", 0},
      {"action_path_position", 1},
      {"action_path_speed", 1},
      {"mp_linear_step", 4},
      {"mp_linear_step_object", 4},
      {"mp_linear_path", 5},
      {"mp_linear_path_object", 5},
      {"mp_potential_settings", 4},
      {"mp_potential_step", 4},
      {"mp_potential_step_object", 4},
      {"mp_potential_path", 6},
      {"mp_potential_path_object", 6},
      {"mp_grid_create", 6},
      {"mp_grid_destroy", 1},
      {"mp_grid_clear_all", 1},
      {"mp_grid_clear_cell", 3},
      {"mp_grid_add_cell", 3},
      {"mp_grid_clear_rectangle", 5},
      {"mp_grid_add_rectangle", 5},
      {"mp_grid_add_instances", 3},
      {"mp_grid_path", 7},
      {"mp_grid_draw", 1},
      {"action_linear_step", 4},
      {"action_potential_step", 4},
  };
  // ASSERT rather than EXPECT on the lookup, because after a failed lookup `index` stays -1 and
  // asking ArgumentCount for it would mean nothing.
  for (auto [name, count] : rows) {
    int32_t index = -1;
    ASSERT_TRUE(FindFunction(*state, name, index)) << name;
    EXPECT_EQ(ArgumentCount(*state, index), count) << name;
  }
}

// The path made by AddPath takes index 0, so the first path_add gives 1, named "__newpath" plus
// its index.
TEST_F(PathFunctions, TableAddsNamesDeletesAndNeverReusesAnIndex) {
  AddPath({{0, 0, 100}, {10, 0, 100}});
  StartGame();
  EXPECT_EQ(Num("return path_add()"), 1);
  EXPECT_EQ(Exec("return path_get_name(1)").String(), "__newpath1");
  EXPECT_EQ(Exec("return path_name(0)").String(), "path0");
  // A new path is empty, straight, closed, precision 4.
  EXPECT_EQ(Num("return path_get_number(1) + 10 * path_get_kind(1)"), 0);
  // A new path is closed (1 × 10) with precision 4, so 14.
  EXPECT_EQ(Num("return path_get_closed(1) * 10 + path_get_precision(1)"), 14);
  EXPECT_EQ(Num("return path_duplicate(0)"), 2);
  // The duplicate copies both points, 10 pixels apart, so its length is 10.
  EXPECT_EQ(Num("return path_get_length(2)"), 10);
  Exec("path_delete(1)");
  EXPECT_EQ(Num("return path_exists(1)"), 0);
  // A deleted index reads as "<undefined>" and is not handed out again: the next path_add gives 3,
  // not 1.
  EXPECT_EQ(Exec("return path_get_name(1)").String(), "<undefined>");
  EXPECT_EQ(Num("return path_add()"), 3);
  EXPECT_EQ(Exec("return path_name(3)").String(), "__newpath3");

  // Assigning and appending copy; the path may be appended to itself.
  Exec("path_add_point(3, 5, 5, 50); path_assign(3, 0); path_append(0, 0)");
  // path_assign replaces path 3's one added point with path 0's two points.
  EXPECT_EQ(Num("return path_get_number(3)"), 2);
  // Appending path 0 to itself doubles 2 points to 4: (0,0), (10,0), (0,0), (10,0), whose legs of
  // 10 give the length 30.
  EXPECT_EQ(Num("return path_get_number(0)"), 4);
  EXPECT_EQ(Num("return path_get_length(0)"), 30);  // there, back, there again
}

// Each failing call must both leave an error message and return its failure value: -1 for
// path_duplicate, 0 for the rest.
TEST_F(PathFunctions, TableErrorsReportAndChangeNothing) {
  StartGame();
  Exec("path_add()");
  struct Case {
    const char* code;
    const char* message;
    double result;
  } cases[] = {
      {"return path_duplicate(5)", "Trying to duplicate non-existing path.", -1},
      {"return path_assign(0, 5)", "Error assigning a path.", 0},
      {"return path_assign(5, 0)", "Error assigning a path.", 0},
      {"return path_append(5, 0)", "Appending to non-existing path.", 0},
      {"return path_append(0, 5)", "Appending a non-existing path.", 0},
      {"return path_delete(5)", "Trying to delete non-existing path.", 0},
      {"return path_delete(-1)", "Trying to delete non-existing path.", 0},
  };
  for (const Case& k : cases) {
    // Cleared per case so that a message left by an earlier case cannot satisfy the check.
    state->error.last.clear();
    EXPECT_EQ(Num(k.code), k.result) << k.code;
    EXPECT_NE(LastError().find(k.message), std::string::npos) << k.code << ": " << LastError();
  }
  // Only the path made by path_add is left; no failing call added or removed one.
  EXPECT_EQ(Res().paths.Count(), 1);
  // Queries and edits of a missing path quietly give 0.
  EXPECT_EQ(Num("path_add_point(7, 1, 1, 1); path_reverse(7); return path_get_x(7, 0.5) + "
                "path_get_length(7) + path_get_point_x(7, 0) + path_get_number(7)"),
            0);
  // An invalid point of an existing path reads (0, 0) with speed 1.
  EXPECT_EQ(Num("return path_get_point_speed(0, 3) * 100 + path_get_point_x(0, -1)"), 100);
}

// Each edit is followed at once by a query on the same path, so a stale computed shape would show
// up as a wrong value.
TEST_F(PathFunctions, EditsAreSeenAtOnce) {
  StartGame();
  // An open path from (0,0) to (100,0) with point speeds 100 and 50 has length 100.
  EXPECT_EQ(Num("p = path_add(); path_set_closed(p, 0); path_add_point(p, 0, 0, 100);"
                "path_add_point(p, 100, 0, 50); return path_get_length(p)"),
            100);
  // Half way along, the speed lies half way between 100 and 50.
  EXPECT_EQ(Num("return path_get_speed(p, 0.5)"), 75);
  // With (50,50) inserted between the ends the path is symmetric, so half its length falls on that
  // point.
  EXPECT_EQ(Num("path_insert_point(p, 1, 50, 50, 100); return path_get_y(p, 0.5)"), 50);
  // Moving the middle point onto the line makes the path straight again, length 100.
  EXPECT_EQ(Num("path_change_point(p, 1, 50, 0, 100); return path_get_length(p)"), 100);
  // Deleting the middle point and shifting by 10 puts the first point at x 10.
  EXPECT_EQ(Num("path_delete_point(p, 1); path_shift(p, 10, 0); return path_get_x(p, 0)"), 10);
  // Closing adds the leg back from (110,0) to (10,0), doubling the length to 200.
  EXPECT_EQ(Num("path_set_closed(p, 1); return path_get_length(p)"), 200);
  // Rotating 90 degrees about the centre (60,0) swings the first point, 50 away on the x axis,
  // onto the vertical through the centre, at y 50.
  EXPECT_EQ(Num("path_rotate(p, 90); return path_get_point_y(p, 0)"), 50);
  // Kind 5 is not accepted and falls back to 0, and precision 12 is clamped to 8, so 0 × 100 + 8.
  EXPECT_EQ(Num("path_set_kind(p, 5); path_set_precision(p, 12);"
                "return path_get_kind(p) * 100 + path_get_precision(p)"),
            8);
  EXPECT_EQ(Num("path_clear_points(p); return path_get_length(p)"), 0);
}

// An instance that starts a path at its own coordinates and counts its End Of Path events.
class PathGame : public PathFunctions {
 protected:
  // Makes an object whose Create code zeroes `ends` and then runs `start`, and whose End Of Path
  // event counts into `ends`; one instance is placed at (0,0).
  int32_t MakeFollower(const std::string& start) {
    const int32_t o = AddObject("follower");
    AddCode(o, kEvCreate, 0, "ends = 0; " + start);
    AddCode(o, kEvOther, kOtherEndOfPath, "ends += 1;");
    Place(0, o, 0, 0, 100001);
    return o;
  }
};

// The path is 40 long, so at speed 10 the end comes at step 4; the further steps show the event
// does not fire again once the instance has stopped.
TEST_F(PathGame, EndOfPathFiresOnceWhenTheInstanceStops) {
  AddPath({{10, 10, 100}, {50, 10, 100}});
  const int32_t o = MakeFollower("path_start(path0, 10, 0, 1);");
  StartGame();
  CInstance* inst = First(o);
  ASSERT_NE(inst, nullptr);
  // The absolute start moves the instance to the path's first point, x 10, away from where it was
  // placed.
  EXPECT_EQ(inst->x, 10);
  for (int n = 0; n < 8; ++n) rt->RunStep();
  EXPECT_EQ(Num("return ends", inst), 1);
  EXPECT_EQ(inst->x, 50);
  EXPECT_EQ(inst->path_index, -1);
  // A stopped instance keeps position 1 with no path and no speed of its own.
  EXPECT_EQ(inst->path_position, 1);
  EXPECT_EQ(inst->speed, 0);
  EXPECT_EQ(Num("return path_position", inst), 1);
}

// A 40-pixel path at speed 10 takes 4 steps a lap, so 12 steps make 3 laps and 3 End Of Path
// events, and the restarting path stays set.
TEST_F(PathGame, EndOfPathFiresAtEveryLapOfARepeatingPath) {
  AddPath({{0, 0, 100}, {40, 0, 100}});
  const int32_t o = MakeFollower("path_start(path0, 10, 1, 0);");
  StartGame();
  for (int n = 0; n < 12; ++n) rt->RunStep();
  EXPECT_EQ(Num("return ends", First(o)), 3);
  EXPECT_EQ(First(o)->path_index, 0);
}

// action_path with its last argument 0 starts the path relative to where the instance stands,
// (20,30), so one step at speed 5 reaches x 25.
TEST_F(PathGame, PathActions) {
  AddPath({{0, 0, 100}, {100, 0, 100}});
  const int32_t o = AddObject("follower");
  AddAction(o, kEvCreate, 0, Call("action_path", {"path0", "5", "0", "0"}));
  Place(0, o, 20, 30, 100001);
  StartGame();
  CInstance* inst = First(o);
  rt->RunStep();
  EXPECT_EQ(inst->x, 25);
  EXPECT_EQ(inst->y, 30);
  // With speed 10 from position 0.5, the next step reaches 0.6 of the 100-pixel path, 20 + 60 =
  // 80.
  Exec("action_path_speed(10); action_path_position(0.5)", inst);
  rt->RunStep();
  EXPECT_EQ(inst->x, 80);  // 0.6 of the path from where it started
  // Under the relative flag the actions add to the current values: speed 10 − 20 = −10 and
  // position 0.6 − 0.1 = 0.5.
  rt->event.argument_relative = true;
  Exec("action_path_speed(-20); action_path_position(-0.1)", inst);
  rt->event.argument_relative = false;
  EXPECT_EQ(inst->path_speed, -10);
  EXPECT_DOUBLE_EQ(inst->path_position, 0.5);
  Exec("action_path_end()", inst);
  EXPECT_EQ(inst->path_index, -1);
  rt->RunStep();
  EXPECT_EQ(inst->x, 80);
  // The older form starts at the path's own coordinates unless relative.
  Exec("action_path_old(path0, 5, 0)", inst);
  // The older action starts at the path's own first point, x 0, because it is not relative.
  EXPECT_EQ(inst->x, 0);
  EXPECT_EQ(inst->path_index, 0);
}

// After the path is deleted the follower neither moves nor loses its path index; starting that
// index again fails and clears it to -1.
TEST_F(PathGame, DeletedPathLeavesItsFollowersStanding) {
  AddPath({{0, 0, 100}, {100, 0, 100}});
  const int32_t o = MakeFollower("path_start(path0, 10, 1, 1);");
  StartGame();
  rt->RunStep();
  CInstance* inst = First(o);
  EXPECT_EQ(inst->x, 10);
  Exec("path_delete(path0)");
  for (int n = 0; n < 3; ++n) rt->RunStep();
  EXPECT_EQ(inst->x, 10);
  EXPECT_EQ(inst->path_index, 0);
  Exec("path_start(0, 10, 1, 1)", inst);  // no such path any more
  EXPECT_EQ(inst->path_index, -1);
}

// Each step of 10 towards x 30 would overlap the wall placed at 35, so the follower is put back to
// x 20 and position 0.2 every time.
TEST_F(PathGame, SolidCollisionPutsTheFollowerBackOnItsPath) {
  // The follower runs into a solid wall: it is put back to where it was, path position
  // too, then takes its path step again and, still meeting the wall, goes back once more.
  const int32_t block = AddBlockSprite(10, 10);
  AddPath({{0, 0, 100}, {100, 0, 100}});
  const int32_t o = MakeFollower("path_start(path0, 10, 0, 1);");
  Res().objects.Get(o)->sprite = block;
  const int32_t wall = AddObject("wall");
  Res().objects.Get(wall)->sprite = block;
  Res().objects.Get(wall)->solid = true;
  AddCode(o, kEvCollision, wall, "hits += 1;");
  AddCode(o, kEvCreate, 0, "hits = 0;");
  Place(0, wall, 35, 0, 100002);
  StartGame();
  CInstance* inst = First(o);
  for (int n = 0; n < 5; ++n) rt->RunStep();
  EXPECT_EQ(inst->x, 20);
  EXPECT_DOUBLE_EQ(inst->path_position, 0.2);
  // At least one hit, since the blocked step is tried again on later steps.
  EXPECT_GE(Num("return hits", inst), 1);
}

}  // namespace
}  // namespace bk
