// Objects, events, time lines, scripts and rooms changed while the game runs.
#include "resfuncs/Resource_Fixture.h"

namespace bk {
namespace {

// Adds no members; each test builds objects with AddObject and AddCode, places instances, then
// plays steps and reads the collected debug messages.
class ResourceObjectTest : public ResourceTest {};

TEST_F(ResourceObjectTest, AnEventThatAddsToItselfRunsTheAddedActionFromItsNextRun) {
  const int32_t a = AddObject("a");
  // a's step appends a new action to its own step list on every run. The new action runs only from
  // the next step, because a run goes over the list as it stood when it began.
  AddCode(a, kEvStep, 0,
          "object_event_add(a, ev_step, ev_step_normal, 'show_debug_message(\"added\")');"
          "show_debug_message('step')");
  Place(0, a, 0, 0, 100001);
  // An object without events gets a step event from another object's step: its instance
  // runs it in the same game loop from the next step on.
  const int32_t b = AddObject("b");
  Place(0, b, 0, 0, 100002);
  // The game start event runs before the first step, so b already has a step event when step 1
  // runs.
  AddCode(a, kEvOther, kOtherGameStart,
          "object_event_add(b, ev_step, ev_step_normal, 'show_debug_message(\"b\")')");
  EXPECT_EQ(Play(3), 0);
  // Trace over three steps. Step 1 prints step, then b. Step 2 prints step, the action added in
  // step 1, then b. Step 3 prints step, the two added actions, then b. Each step's own addition
  // stays one step behind.
  EXPECT_EQ(Output(" "), "step b step added b step added added b");
}

// The run of a list goes on over the list as it was when it started, as far as the list
// still holds actions: a cleared list ends the run, a deleted object's list runs to its end.
TEST_F(ResourceObjectTest, AnEventClearedOrDeletedWhileItRunsStopsSafely) {
  const int32_t a = AddObject("a");
  // Enough actions that the list must move when it grows.
  for (int i = 0; i < 6; ++i)
    AddCode(a, kEvStep, 0,
            "object_event_add(a, ev_step, ev_step_normal, 'x = 1'); show_debug_message('a')");
  // The seventh action empties a's step list, so 'after' is never reached and a's run ends here.
  AddCode(a, kEvStep, 0,
          "object_event_clear(a, ev_step, ev_step_normal); show_debug_message('cleared')");
  AddCode(a, kEvStep, 0, "show_debug_message('after')");
  const int32_t b = AddObject("b");
  // b deletes its own object first, yet both of b's actions still run in this step.
  AddCode(b, kEvStep, 0, "object_delete(b); show_debug_message('b gone')");
  AddCode(b, kEvStep, 0, "show_debug_message('b after')");
  Place(0, a, 0, 0, 100001);
  Place(0, b, 0, 0, 100002);
  // The second step prints nothing: a's list, including every added 'x = 1', was cleared, and b's
  // object is gone.
  EXPECT_EQ(Play(2), 0);
  EXPECT_EQ(Output(" "), "a a a a a a cleared b gone b after");
}

// Each instance performs the event its object has when its turn comes: a change made by an
// earlier instance of the same object in the same pass holds for the later ones.
TEST_F(ResourceObjectTest, EventsChangedDuringAPassHoldForTheNextInstances) {
  const int32_t a = AddObject("a");
  // The first instance of a prints and then clears a's step. The second instance, 100002, then
  // finds no step event and prints nothing.
  AddCode(a, kEvStep, 0,
          "show_debug_message('a' + string(id)); object_event_clear(a, ev_step, ev_step_normal)");
  const int32_t base = AddObject("base");
  // child has no events of its own and runs base's step through its parent. The first child
  // instance removes that parent, so 100004 has nothing to inherit.
  AddCode(base, kEvStep, 0, "show_debug_message('c' + string(id)); object_set_parent(child, -1)");
  const int32_t child = AddObject("child", base);
  Place(0, a, 0, 0, 100001);
  Place(0, a, 0, 0, 100002);
  Place(0, child, 0, 0, 100003);
  Place(0, child, 0, 0, 100004);
  EXPECT_EQ(Play(2), 0);
  EXPECT_EQ(Output(" "), "a100001 c100003");
}

TEST_F(ResourceObjectTest, PropertiesAndParentsOfObjects) {
  const int32_t base = AddObject("base"), child = AddObject("child");
  AddCode(base, kEvOther, 10,
          "show_debug_message('user event of ' + object_get_name(object_index))");
  Place(0, child, 0, 0, 100001);
  AddCode(child, kEvStep, 0, "event_user(0)");
  Make();
  struct Case {
    const char* set;
    const char* get;
    double value;
  };
  // Each case runs the setter, then compares the getter's result. True and false read back as 1
  // and 0, and object_get_parent gives base's index 0, or -1 for none. For 99, which is no object,
  // the sprite reads back as 0.
  const Case cases[] = {
      {"object_set_sprite(child, 3)", "object_get_sprite(child)", 3},
      {"object_set_solid(child, true)", "object_get_solid(child)", 1},
      {"object_set_visible(child, false)", "object_get_visible(child)", 0},
      {"object_set_depth(child, -7)", "object_get_depth(child)", -7},
      {"object_set_persistent(child, true)", "object_get_persistent(child)", 1},
      {"object_set_mask(child, 2)", "object_get_mask(child)", 2},
      {"object_set_parent(child, base)", "object_get_parent(child)", 0},
      {"object_set_parent(child, base)", "object_is_ancestor(child, base)", 1},
      {"object_set_parent(child, base)", "object_is_ancestor(base, child)", 0},
      {"object_set_parent(child, -1)", "object_get_parent(child)", -1},
      {"object_set_sprite(99, 3)", "object_get_sprite(99)", 0},
  };
  // Cases run in order on the same object, so each starts from what the earlier ones left; the
  // loop ends with child's parent at -1.
  for (const Case& k : cases) {
    Run(k.set);
    EXPECT_EQ(Real(std::string("return ") + k.get), k.value) << k.set;
  }
  // A parent set at run time gives the child its parent's events.
  Run("object_set_parent(child, base)");
  // With the parent set again, one step runs child's step. Its event_user(0) finds the user event
  // through base, and object_index names the instance's own object, child.
  rt->StartGame();
  rt->RunStep();
  EXPECT_EQ(Output(), "user event of child");
}

TEST_F(ResourceObjectTest, EventNumbersOutsideTheirRangeAddNothing) {
  const int32_t a = AddObject("a");
  Make();
  // An alarm number far past the table, event type 12 and a step subtype of -1 are each rejected,
  // so every event table of a stays empty.
  Run("object_event_add(a, ev_alarm, 1000000000, 'x = 1')");
  Run("object_event_add(a, 12, 0, 'x = 1')");
  Run("object_event_add(a, ev_step, -1, 'x = 1')");
  for (const auto& table : Res().objects.Get(a)->events) EXPECT_TRUE(table.empty());
  // Adding alarm 3 grows the alarm table to hold indices 0 to 3, so its size becomes 4.
  Run("object_event_add(a, ev_alarm, 3, 'x = 1')");
  EXPECT_EQ(Res().objects.Get(a)->events[kEvAlarm].size(), 4u);
}

TEST_F(ResourceObjectTest, TimeLinesFilledAndClearedWhileTheyRun) {
  const int32_t a = AddObject("a");
  // Moments are added out of time order, and time 2 is given two actions. The run shows them by
  // time, and both actions at 2 run in the order they were added.
  AddCode(
      a, kEvCreate, 0,
      "t = timeline_add();"
      "timeline_moment_add(t, 2, 'show_debug_message(\"two\")');"
      "timeline_moment_add(t, 0, 'show_debug_message(\"zero\")');"
      "timeline_moment_add(t, 2, 'show_debug_message(\"two again\")');"
      "timeline_moment_add(t, 3, 'show_debug_message(\"three\"); timeline_clear(t)');"
      "timeline_moment_add(t, 4, 'show_debug_message(\"four\")');"
      "timeline_index = t; timeline_position = 0; timeline_running = true; timeline_loop = true");
  Place(0, a, 0, 0, 100001);
  // At moment 3 the time line clears itself, so moment 4 never runs and the loop has nothing to
  // repeat for the rest of the eight steps.
  EXPECT_EQ(Play(8), 0);
  EXPECT_EQ(Output(" "), "zero two two again three");
  // The time line made in the create event is index 0, and the clear left it with no moments.
  EXPECT_EQ(Res().timelines.Get(0)->MomentCount(), 0);
}

TEST_F(ResourceObjectTest, ScriptsRunByIndexAndShowTheirText) {
  // add3 is the only script, so it has index 0.
  Res().scripts.Add("add3", CScript{"return argument0 + argument1 + argument2", nullptr});
  Make();
  EXPECT_EQ(Real("return script_execute(add3, 1, 2, 3)"), 6);
  // With one argument given, argument1 and argument2 add nothing: 5 + 0 + 0 = 5.
  EXPECT_EQ(Real("return script_execute(add3, 5)"), 5);
  EXPECT_EQ(Str("return script_get_text(add3)"), "return argument0 + argument1 + argument2");
  // Index 7 holds no script, so its text is empty.
  EXPECT_EQ(Str("return script_get_text(7)"), "");
  // 1 + 0: add3 exists and index 1 does not.
  EXPECT_EQ(Real("return script_exists(add3) + script_exists(1)"), 1);
}

TEST_F(ResourceObjectTest, ARoomChangedAtRunTimePlaysAsChangedWhenEnteredAndTheCurrentOneStays) {
  // With one room at index 0, room_add in the game start event makes index 1 and room_duplicate
  // makes index 2.
  ASSERT_EQ(Res().rooms.Count(), 1);
  const int32_t a = AddObject("a");
  const int32_t marker = AddObject("marker");
  AddCode(marker, kEvCreate, 0,
          "show_debug_message('marker at ' + string(x) + ',' + string(y) + ' in ' + "
          "room_get_name(room) + ' ' + string(room_width) + 'x' + string(room_height) + ' ' + "
          "room_caption)");
  // Changes to the current room go only to its stored copy. room_width stays 640, and
  // room_instance_add puts no marker into the running room, so the first message is '640 0'. The
  // two tiles added in a row get ids one apart, which prints 1.
  AddCode(a, kEvOther, kOtherGameStart,
          "r = room_add();"
          "room_set_width(r, 320); room_set_height(r, 200); room_set_caption(r, 'new');"
          "room_instance_add(r, 5, 6, marker);"
          "room_set_width(room, 99); room_instance_add(room, 1, 1, marker);"
          "show_debug_message(string(room_width) + ' ' + string(instance_number(marker)));"
          "d = room_duplicate(r); room_instance_clear(d); room_set_caption(d, 'copy');"
          "t = room_tile_add(r, 0, 0, 0, 8, 8, 10, 10, 100);"
          "t2 = room_tile_add_ext(r, 0, 0, 0, 8, 8, 10, 10, 100, 2, 2, 0.5);"
          "show_debug_message(string(t2 - t));"
          "room_goto(r)");
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(2), 0);
  // The only marker created is the one placed in room 1, after room_goto. It appears at 5,6 with
  // the size and caption set for that room.
  EXPECT_EQ(Output(" | "), "640 0 | 1 | marker at 5,6 in __newroom1 320x200 new");
  const CRoom& made = *Res().rooms.Get(1);
  ASSERT_EQ(made.tiles.size(), 2u);
  EXPECT_EQ(made.tiles[1].x_scale, 2);
  EXPECT_EQ(made.tiles[1].alpha, 0.5);
  // Ids of added tiles lie above 10000000.
  EXPECT_GT(made.tiles[0].id, 10000000);
  EXPECT_EQ(Res().rooms.Get(2)->caption, "copy");
  EXPECT_TRUE(Res().rooms.Get(2)->instances.empty());
  EXPECT_EQ(Res().rooms.Get(0)->width, 99) << "the stored room changed";
}

}  // namespace
}  // namespace bk
