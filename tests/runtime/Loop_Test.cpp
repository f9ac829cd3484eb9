// End-to-end runs of small games: the order of events at game and room start and within a
// step, alarms, destruction, room changes, persistence, inheritance and time lines.
#include <cstring>

#include "Runtime_Fixture.h"

namespace bk {
namespace {

using LoopTest = RuntimeTest;

TEST_F(LoopTest, GameStartRunsCreationCodeCreateGameStartRoomCodeRoomStart) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvCreate, 0, "show_debug_message('create ' + string(id))");
  AddCode(a, kEvOther, kOtherGameStart, "show_debug_message('game start ' + string(id))");
  AddCode(a, kEvOther, kOtherRoomStart, "show_debug_message('room start ' + string(id))");
  AddCode(a, kEvOther, kOtherRoomEnd, "show_debug_message('room end ' + string(id))");
  AddCode(a, kEvOther, kOtherGameEnd, "show_debug_message('game end ' + string(id))");
  // The placements are not in id order; events follow placement order, and each instance's
  // creation code runs before its own Create event.
  Place(0, a, 0, 0, 100007, "show_debug_message('code 100007')");
  Place(0, a, 0, 0, 100003, "show_debug_message('code 100003')");
  Room(0).creation_code = "show_debug_message('room code')";
  EXPECT_EQ(Play(1), 0);
  // Traced: creation code and Create for each instance in turn, then Game Start for all, the
  // room's creation code, Room Start for all, and after the one step Room End and Game End in the
  // same instance order.
  EXPECT_EQ(Output(", "),
            "code 100007, create 100007, code 100003, create 100003, game start 100007, "
            "game start 100003, room code, room start 100007, room start 100003, "
            "room end 100007, room end 100003, game end 100007, game end 100003");
}

TEST_F(LoopTest, NewIdsFollowTheHighestPlacedId) {
  const int32_t a = AddObject("a");
  // Only the instance with id 100009 creates one, so exactly one new id is printed.
  AddCode(a, kEvOther, kOtherGameStart,
          "if (id == 100009) show_debug_message(instance_create(0, 0, a))");
  const int32_t r1 = AddRoom("room1");
  Place(0, a, 0, 0, 100001);
  Place(r1, a, 0, 0, 100009);
  Place(0, a, 0, 0, 100009 - 8);  // a duplicate low id changes nothing
  // Gives room 0's second placement id 100009 as well, so the highest id appears in both rooms,
  // and the new id is 100010.
  Room(0).instances[1].id = 100009;
  EXPECT_EQ(Play(1), 0);
  EXPECT_EQ(Output(), "100010");
}

TEST_F(LoopTest, StepPhasesRunInOrderAndAlarmsFireOnceAtZero) {
  const int32_t a = AddObject("a");
  // alarm[1] = 0 never fires and reads -1 at every end step; alarm[2] = 1 fires in step 1 and
  // alarm[0] = 2 fires in step 2.
  AddCode(a, kEvCreate, 0, "global.t = 0; alarm[0] = 2; alarm[1] = 0; alarm[2] = 1");
  AddCode(a, kEvStep, kStepBegin, "global.t += 1; show_debug_message('B' + string(global.t))");
  AddCode(a, kEvStep, kStepNormal, "show_debug_message('S')");
  AddCode(a, kEvStep, kStepEnd, "show_debug_message('E' + string(alarm[1]))");
  AddCode(a, kEvDraw, 0, "show_debug_message('D')");
  for (int i : {0, 1, 2})
    AddCode(a, kEvAlarm, i, "show_debug_message('alarm" + std::to_string(i) + "')");
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(3), 0);
  // The room's first frame is drawn when it is entered, then once a step.
  EXPECT_EQ(Output(), "D B1 alarm2 S E-1 D B2 alarm0 S E-1 D B3 S E-1 D");
}

TEST_F(LoopTest, DestroyedInstancesAreSkippedButStillMoved) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvCreate, 0, "hspeed = 5");
  // The Destroy event runs right away, Normal Step skips the destroyed instance, and
  // instance_number counts only the survivor.
  AddCode(a, kEvStep, kStepBegin, "if (id == 100001) instance_destroy()");
  AddCode(a, kEvDestroy, 0, "show_debug_message('destroy ' + string(id))");
  AddCode(a, kEvStep, kStepNormal, "show_debug_message('step ' + string(id))");
  AddCode(a, kEvStep, kStepEnd, "show_debug_message('end ' + string(instance_number(a)))");
  Place(0, a, 10, 0, 100001);
  Place(0, a, 10, 0, 100002);
  CRuntime& r = Make(1);
  std::vector<double> xs;
  // Records every instance's x after motion and after drawing.
  r.after_phase = [&](const char* phase) {
    if (std::strcmp(phase, "motion") == 0 || std::strcmp(phase, "draw") == 0) {
      for (int32_t i = 0; i < r.Room()->InstanceCount(); ++i)
        xs.push_back(r.Room()->InstanceAt(i)->x);
    }
  };
  EXPECT_EQ(r.RunGame(), 0);
  EXPECT_EQ(Output(), "destroy 100001 step 100002 end 1");
  // Both instances are at 15 after motion, so the destroyed one still moved; by drawing, only one
  // instance is left.
  EXPECT_EQ(xs, (std::vector<double>{15, 15, 15}));
}

TEST_F(LoopTest, RoomChangeInStepSkipsTheRestOfTheStep) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  const int32_t r1 = AddRoom("room1");
  AddCode(a, kEvStep, kStepNormal,
          "show_debug_message('a step'); room_goto(room1); show_debug_message('same action')");
  AddCode(a, kEvStep, kStepNormal, "show_debug_message('next action')");
  AddCode(a, kEvStep, kStepEnd, "show_debug_message('a end step')");
  // This second room_goto does not replace the change to room1 that is already under way.
  AddCode(a, kEvOther, kOtherRoomEnd, "show_debug_message('room end'); room_goto(room0)");
  AddCode(b, kEvStep, kStepNormal, "show_debug_message('b step')");
  AddCode(b, kEvOther, kOtherRoomStart, "show_debug_message('b room start ' + string(room))");
  Place(0, a, 0, 0, 100001);
  Place(0, b, 0, 0, 100002);
  Place(r1, b, 0, 0, 100003);
  EXPECT_EQ(Play(2), 0);
  // The room change under way survives the room_goto inside Room End.
  EXPECT_EQ(Output(", "), "b room start 0, a step, same action, room end, b room start 1, b step");
}

TEST_F(LoopTest, RoomErrorsEndTheGame) {
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"room_goto(7)", "Unexisting room number: 7"},
      {"room_goto_next()", "Moving to next room after the last room."},
      {"room_goto_previous()", "Moving to previous room before the first room."},
  };
  // Each case starts from a fresh game, so objects and output from the previous case do not carry
  // over.
  for (const auto& c : cases) {
    out.clear();
    game = MinimalGame();
    game.settings.DisplayErrors = false;
    const int32_t a = AddObject("a");
    AddCode(a, kEvStep, kStepNormal, c.code);
    AddCode(a, kEvStep, kStepEnd, "show_debug_message('end step')");
    Place(0, a, 0, 0, 100001);
    EXPECT_EQ(Play(3), 1) << c.code;
    EXPECT_EQ(state->error.last, c.message);
    // The error ends the run inside step 1, before any End Step message.
    EXPECT_EQ(rt->step_count, 1);
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(LoopTest, PersistentRoomKeepsStateAndGetsOnlyRoomStart) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  const int32_t r1 = AddRoom("room1");
  // Room 0 is persistent, so returning to it keeps instance 100001 as it was.
  Room(0).persistent = true;
  AddCode(a, kEvCreate, 0, "n = 0; alarm[0] = 100; show_debug_message('create')");
  AddCode(a, kEvOther, kOtherRoomStart,
          "show_debug_message('start ' + string(n) + ' ' + string(alarm[0]) + ' ' + string(x))");
  AddCode(a, kEvStep, kStepNormal, "n += 1; x += 1; if (n == 2) room_goto(room1)");
  AddCode(a, kEvAlarm, 0, "");
  AddCode(b, kEvStep, kStepNormal, "room_goto(room0)");
  AddCode(b, kEvCreate, 0, "show_debug_message('b create')");
  Place(0, a, 0, 0, 100001);
  Place(r1, b, 0, 0, 100002);
  EXPECT_EQ(Play(4), 0);
  // Traced: Create and Room Start (n 0, alarm 100, x 0); steps 1 and 2 raise n and x to 2 and go
  // to room1, where b is created; in step 3 b goes back, and room 0 only gets Room Start, with n
  // 2, alarm 98 after two steps and x 2.
  EXPECT_EQ(Output(", "), "create, start 0 100 0, b create, start 2 98 2");
}

TEST_F(LoopTest, NonPersistentRoomIsRebuiltFromItsDefinition) {
  const int32_t a = AddObject("a");
  const int32_t r1 = AddRoom("room1");
  AddCode(a, kEvCreate, 0, "show_debug_message('create ' + string(id) + ' in ' + string(room))");
  AddCode(a, kEvStep, kStepNormal, "if (room == room0) room_goto(room1) else room_goto(room0)");
  Place(0, a, 0, 0, 100001);
  Place(r1, a, 0, 0, 100002);
  EXPECT_EQ(Play(3), 0);
  // Re-entering room 0 runs Create again for a new instance with the placed id 100001.
  EXPECT_EQ(Output(", "), "create 100001 in 0, create 100002 in 1, create 100001 in 0");
}

TEST_F(LoopTest, PersistentInstanceReplacesItsNamesake) {
  const int32_t p = AddObject("p");
  // A persistent object's instance moves with the game into the next room.
  Res().objects.Get(p)->persistent = true;
  const int32_t r1 = AddRoom("room1");
  AddCode(p, kEvCreate, 0, "show_debug_message('create ' + string(room)); v = room");
  AddCode(p, kEvStep, kStepNormal, "if (room == room0) room_goto(room1)");
  AddCode(p, kEvOther, kOtherRoomStart,
          "show_debug_message('start ' + string(room) + ' n=' + string(instance_number(p)) + ' v=' "
          "+ string(v) + ' id=' + string(id))");
  const int32_t q = AddObject("q");
  AddCode(q, kEvOther, kOtherRoomStart, "show_debug_message('q sees ' + string((100001).x))");
  Place(0, p, 0, 0, 100001);
  Place(r1, p, 50, 0, 100001);
  Place(r1, q, 0, 0, 100002);
  EXPECT_EQ(Play(2), 0);
  // In room1 the carried instance keeps v 0 and x 0 and replaces the placed 100001 at x 50, so n
  // stays 1, q sees x 0, and Create does not run again.
  EXPECT_EQ(Output(", "),
            "create 0, start 0 n=1 v=0 id=100001, q sees 0, start 1 n=1 v=0 id=100001");
}

// The objects get indices 0, 1 and 2, so object_index and event_object print 2 for the grandchild.
TEST_F(LoopTest, ParentEventsAreInheritedAndEventInheritedCallsThem) {
  const int32_t parent = AddObject("parent");
  const int32_t child = AddObject("child", parent);
  const int32_t grandchild = AddObject("grandchild", child);
  AddCode(parent, kEvCreate, 0, "show_debug_message('parent create ' + string(object_index))");
  AddCode(parent, kEvOther, kOtherUser0 + 1, "show_debug_message('user1 in parent')");
  AddCode(child, kEvCreate, 0, "show_debug_message('child create'); event_inherited()");
  AddCode(grandchild, kEvOther, kOtherUser0,
          "show_debug_message('event ' + string(event_object)); event_user(1)");
  AddCode(grandchild, kEvOther, kOtherGameStart,
          "event_user(0); event_perform_object(parent, ev_create, 0)");
  Place(0, grandchild, 0, 0, 100001);
  EXPECT_EQ(Play(1), 0);
  // Traced: the grandchild inherits the child's Create, whose event_inherited runs the parent's;
  // User 0 calls User 1, which is inherited from the parent; event_perform_object runs the
  // parent's Create on the grandchild.
  EXPECT_EQ(Output(", "),
            "child create, parent create 2, event 2, user1 in parent, parent create 2");
}

TEST_F(LoopTest, TimeLineAtSpeedTwoRunsTwoMomentsAStep) {
  CTimeLine tl;
  for (int step : {0, 1, 2, 3, 7}) {
    RMoment m;
    m.step = step;
    m.event.actions.push_back(CAction::CodeAction(
        "show_debug_message('m' + string(event_number) + ' ' + string(event_type))"));
    tl.moments.push_back(std::move(m));
  }
  Res().timelines.Add("tl", std::move(tl));
  const int32_t a = AddObject("a");
  AddCode(a, kEvCreate, 0, "timeline_index = tl; timeline_running = true; timeline_speed = 2");
  AddCode(a, kEvStep, kStepEnd, "show_debug_message('|')");
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(3), 0);
  // At speed 2, step 1 runs the moments at 0 and 1 and step 2 those at 2 and 3; step 3 reaches no
  // moment, since the next is at 7.
  EXPECT_EQ(Output(), "m0 100000 m1 100000 | m2 100000 m3 100000 | |");
}

TEST_F(LoopTest, LivesAndHealthEventsFireOnceOnTheCrossing) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvCreate, 0,
          "lives = 3; lives = 0; lives = -1; lives = 2; lives = 1; health = 0; health = -5");
  AddCode(a, kEvOther, kOtherNoMoreLives, "show_debug_message('no lives ' + string(lives))");
  AddCode(a, kEvOther, kOtherNoMoreHealth, "show_debug_message('no health ' + string(health))");
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(1), 0);
  EXPECT_EQ(Output(", "), "no lives 0, no health 0");
}

TEST_F(LoopTest, CaptionShowsScoreLivesAndHealth) {
  Room(0).caption = "Game";
  CRuntime& r = Make();
  r.StartGame();
  struct Case {
    const char* code;
    const char* caption;
  } cases[] = {
      {"score = 0", "Game"},
      {"score = 3", "Game Score: 3"},
      {"score = 0; show_score = true", "Game Score: 0"},
      {"show_lives = 1; lives = 2; show_health = 1; health = 49.5",
       "Game Score: 0 Lives: 2 Health: 50"},
      {"show_score = 0; caption_lives = 'L='; health = 50.5", "Game L=2 Health: 50"},
  };
  // Halves round to even: health 49.5 and 50.5 both show as 50, and caption_lives replaces the
  // "Lives: " label.
  for (const auto& c : cases) {
    EXPECT_EQ(Exec(c.code).ToStdString(), "") << c.code;
    EXPECT_EQ(r.Caption(), c.caption) << c.code;
  }
}

TEST_F(LoopTest, KeyboardMouseAndInputScript) {
  const int32_t a = AddObject("a");
  const int32_t spr = AddSprite(10, 10, 0, 0, {0, 0, 9, 9});
  Res().objects.Get(a)->sprite = spr;
  AddCode(a, kEvKeyboard, 0, "if (id == 100001) show_debug_message('nokey')");
  AddCode(a, kEvKeyboard, 1, "if (id == 100001) show_debug_message('anykey')");
  AddCode(a, kEvKeyboard, 65, "if (id == 100001) show_debug_message('A held')");
  AddCode(a, kEvKeyPress, 65, "if (id == 100001) show_debug_message('A pressed')");
  AddCode(a, kEvKeyRelease, 65, "if (id == 100001) show_debug_message('A released')");
  AddCode(a, kEvMouse, 4, "show_debug_message('left pressed on ' + string(id))");
  AddCode(a, kEvMouse, 53, "show_debug_message('global left ' + string(id))");
  AddCode(a, kEvStep, kStepEnd, "if (id == 100001) show_debug_message(keyboard_string + '|')");
  Place(0, a, 0, 0, 100001);
  Place(0, a, 100, 100, 100002);
  std::string error;
  // The escaped character in the char action erases the b, so keyboard_string becomes "ac".
  ASSERT_TRUE(
      ParseInputScript("# comment\n2 key_down 65\n2 char ab\\x08c\n3 key_up 65\n3 mouse_move 105 "
                       "105\n3 mouse_down 1\n",
                       input, error));
  EXPECT_EQ(Play(3), 0);
  // Step 1 has no key; step 2 holds and presses A; step 3 releases it and presses the left button
  // at 105,105, inside 100002's sprite only, while the global event reaches both instances.
  EXPECT_EQ(Output(", "),
            "nokey, |, A held, anykey, A pressed, ac|, nokey, A released, left pressed on 100002, "
            "global left 100001, global left 100002, ac|");
}

TEST_F(LoopTest, FirstStepIsTimedFromAfterTheRoomChangeAskedForAtStart) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  const int32_t r1 = AddRoom("room1");
  // Room 0's Room Start asks for a room change as soon as the game starts.
  AddCode(a, kEvOther, kOtherRoomStart, "room_goto(room1)");
  // Entering the next room takes 20 ms of the clock.
  AddCode(b, kEvOther, kOtherRoomStart, "sleep(20)");
  AddCode(b, kEvStep, kStepNormal, "show_debug_message(current_time)");
  Place(0, a, 0, 0, 100001);
  Place(r1, b, 0, 0, 100002);
  EXPECT_EQ(Play(2), 0);
  // The first step is due a whole frame (33 ms at speed 30) after the room was entered.
  EXPECT_EQ(Output(), "20 53");
}

TEST_F(LoopTest, EscapeStillSavesThePreviousPositionsOfItsStep) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvCreate, 0, "hspeed = 5");
  AddCode(a, kEvStep, kStepBegin, "show_debug_message('begin')");
  AddCode(a, kEvOther, kOtherGameEnd, "show_debug_message(string(xprevious) + ' ' + string(x))");
  Place(0, a, 0, 0, 100001);
  // Key 27 at step 2 ends the game: only step 1's Begin Step prints, yet xprevious is 5, saved at
  // the start of step 2, not the starting 0.
  input.push_back({2, RInputEvent::kKeyDown, 27, 0, 0, 0, ""});
  EXPECT_EQ(Play(5), 0);
  EXPECT_EQ(Output(), "begin 5 5");
}

TEST_F(LoopTest, NoStepRunsWhileTheInformationOrSplashWindowIsShown) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvStep, kStepNormal, "show_debug_message('step')");
  AddCode(a, kEvKeyPress, 1, "show_debug_message('key')");
  Place(0, a, 0, 0, 100001);
  input.push_back({2, RInputEvent::kKeyDown, 65, 0, 0, 0, ""});
  // Takes each window flag in turn through a pointer to member.
  for (bool CRuntime::*shown :
       {&CRuntime::information_window_shown, &CRuntime::splash_window_shown}) {
    out.clear();
    CRuntime& r = Make(4);
    r.*shown = true;
    // The window closes after the second step.
    r.after_step = [&r, shown](int64_t) {
      // Steps 1 and 2 run nothing, and the key pressed at step 2 is never reported, so only steps
      // 3 and 4 print.
      if (r.step_count == 2) r.*shown = false;
    };
    EXPECT_EQ(r.RunGame(), 0);
    EXPECT_EQ(Output(), "step step");
  }
}

class RecordingFrontEnd : public IGameFrontEnd {
 public:
  // Records each cursor call in order.
  void ShowCursor(bool show) override { calls.push_back(show); }
  std::vector<bool> calls;
};

TEST_F(LoopTest, GameStartAppliesTheCursorSettingAndGameEndShowsItAgain) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvStep, kStepNormal, "show_debug_message('step')");
  Place(0, a, 0, 0, 100001);
  for (bool setting : {false, true}) {
    game.settings.ShowCursor = setting;
    RecordingFrontEnd front;
    CRuntime& r = Make(1);
    r.SetFrontEnd(&front);
    // Starts at the opposite of the expected value, so the check fails if the phase hook never
    // runs.
    bool shown_in_step = !setting;
    r.after_phase = [&](const char*) { shown_in_step = r.SystemCursorShown(); };
    EXPECT_EQ(r.RunGame(), 0);
    EXPECT_EQ(shown_in_step, setting);
    // One call applies the setting at game start and one shows the cursor again at game end.
    EXPECT_EQ(front.calls, (std::vector<bool>{setting, true}));
    EXPECT_TRUE(r.SystemCursorShown());
    // Detaches the front end before it goes out of scope at the end of this loop pass.
    r.SetFrontEnd(nullptr);
  }
}

}  // namespace
}  // namespace bk
