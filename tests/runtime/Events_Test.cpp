// Event names, outside and collision phases, triggers, dialogs, game restart and the
// special keys.
#include "Runtime_Fixture.h"

namespace bk {
namespace {

using EventsTest = RuntimeTest;

TEST_F(EventsTest, EventNames) {
  AddObject("wall");
  CTrigger t;
  t.name = "when ready";
  Res().triggers.push_back(t);
  struct Case {
    int32_t type, number;
    const char* name;
  } cases[] = {
      {0, 0, "Create Event"},
      {1, 0, "Destroy Event"},
      {2, 11, "Alarm Event for alarm 11"},
      {3, 0, " Step Event"},
      {3, 1, "Begin Step Event"},
      {3, 2, "End Step Event"},
      {3, 5, "<unknown> Step Event"},
      {4, 0, "Collision Event with object wall"},
      {5, 65, "Keyboard Event for A-key Key"},
      {5, 0, "Keyboard Event for <no key> Key"},
      {9, 98, "Key Press Event for Keypad 2 Key"},
      {10, 123, "Key Release Event for F12 Key"},
      {10, 107, "Key Release Event for Keypad + Key"},
      {5, 200, "Keyboard Event for <unknown> Key"},
      {6, 3, "Mouse Event for No Button"},
      {6, 12, "Mouse Event for <unknown>"},
      {6, 28, "Mouse Event for Joystick 1 Button 8"},
      {6, 33, "Mouse Event for Joystick 2 Up"},
      {6, 55, "Mouse Event for Glob Middle Pressed"},
      {6, 61, "Mouse Event for Mouse Wheel Down"},
      {7, 9, "Other Event: No More Health"},
      {7, 25, "Other Event: User Defined 15"},
      {7, 30, "Other Event: Close Button"},
      {7, 47, "Other Event: Outside View 7"},
      {7, 50, "Other Event: Boundary View 0"},
      {7, 26, "Other Event: <unknown>"},
      {8, 0, "Draw Event"},
      {11, 0, "Trigger Event: when ready"},
      {12, 0, "<Unknown Event>"},
  };
  // EventName builds its text from the type and number. Collision event 0 names object 0, wall.
  // Trigger event 0 names the first trigger added, "when ready".
  for (const auto& c : cases) EXPECT_EQ(EventName(Res(), c.type, c.number), c.name);
}

TEST_F(EventsTest, OutsideBoundaryAndCollisionPhases) {
  const int32_t spr = AddSprite(10, 10, 0, 0, {0, 0, 9, 9});
  const int32_t ball = AddObject("ball");
  const int32_t dot = AddObject("dot");
  Res().objects.Get(ball)->sprite = spr;
  // The sprite's box covers 0 to 9 in both directions. The ball at (95, 50) reaches past the right
  // edge of the 100-wide room, while the balls at (0, 0) and (5, 5) overlap.
  Room(0).width = 100;
  Room(0).height = 100;
  AddCode(ball, kEvCollision, ball,
          "show_debug_message('hit ' + string(id) + ' by ' + string(other.id))");
  AddCode(ball, kEvOther, kOtherBoundary, "show_debug_message('boundary ' + string(id))");
  AddCode(dot, kEvOther, kOtherOutside, "show_debug_message('outside ' + string(x))");
  AddCode(dot, kEvCreate, 0, "hspeed = 1");
  Place(0, ball, 0, 0, 100001);
  Place(0, ball, 5, 5, 100002);
  Place(0, ball, 95, 50, 100003);
  Place(0, dot, 99, 0, 100004);
  // Over two steps, the boundary and the two-way collision are reported in every step. The
  // spriteless dot, moving right at 1 per step from x 99, reports outside only once, at x 101, in
  // the second step.
  EXPECT_EQ(Play(2), 0);
  EXPECT_EQ(Output(", "),
            "boundary 100003, hit 100001 by 100002, hit 100002 by 100001, "
            "outside 101, boundary 100003, hit 100001 by 100002, hit 100002 by 100001");
}

TEST_F(EventsTest, CollisionWithAParentObjectReachesItsDescendants) {
  const int32_t spr = AddSprite(10, 10, 0, 0, {0, 0, 9, 9});
  const int32_t wall = AddObject("wall");
  const int32_t brick = AddObject("brick", wall);
  const int32_t ball = AddObject("ball");
  for (int32_t o : {brick, ball}) Res().objects.Get(o)->sprite = spr;
  // The collision event is set on the parent object wall, yet it fires for brick.
  // other.object_index is brick's index 1, and event_number is wall's index 0.
  AddCode(ball, kEvCollision, wall,
          "show_debug_message('ball hit ' + string(other.object_index) + ' as ' + "
          "string(event_number))");
  Place(0, ball, 0, 0, 100001);
  Place(0, brick, 5, 5, 100002);
  EXPECT_EQ(Play(1), 0);
  EXPECT_EQ(Output(), "ball hit 1 as 0");
}

TEST_F(EventsTest, TriggersRaiseTheirEventAndReportErrors) {
  const int32_t a = AddObject("a");
  CTrigger ok;
  ok.name = "far right";
  // The condition is checked at the begin step, while x grows at the end step. Over five steps x
  // is 0 to 4 at the checks, so the trigger fires only when x is 3 and when x is 4.
  ok.condition = "x > 2";
  ok.moment = kTriggerBeginStep;
  Res().triggers.push_back(ok);
  CTrigger bad;
  bad.name = "broken";
  bad.condition = "undefined_thing > 0";
  Res().triggers.push_back(bad);
  AddCode(a, kEvTrigger, 0, "show_debug_message('trigger at ' + string(x))");
  AddCode(a, kEvTrigger, 1, "show_debug_message('never')");
  AddCode(a, kEvStep, kStepEnd, "x += 1");
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(5), 0);
  EXPECT_EQ(Output(", "), "trigger at 3, trigger at 4");
  // The broken condition records an error that names the trigger, yet the game still finishes with
  // 0 and its event never runs.
  EXPECT_EQ(state->error.last.rfind("ERROR in trigger broken\r\n", 0), 0u);
}

TEST_F(EventsTest, HeadlessDialogsPrintAndTakeScriptedAnswers) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvOther, kOtherGameStart,
          "show_message('hello'); show_debug_message(show_question('sure?'));"
          "show_debug_message(show_question('again?')); show_debug_message(get_integer('n?', 5));"
          "show_debug_message(get_string('name?', 'nobody'))");
  Place(0, a, 0, 0, 100001);
  std::string error;
  // Three answers are scripted for step 1. The last prompt, get_string, has no answer left, so it
  // returns its default 'nobody'.
  ASSERT_TRUE(ParseInputScript("1 answer 1\n1 answer 0\n1 answer 42\n", input, error));
  Make(0);
  // The game start comes before the first step: the answers are given ahead.
  for (const auto& e : input) rt->ApplyInputEvent(e);
  // The answers are applied by hand, so the script is emptied to keep RunGame from applying them
  // again.
  rt->input.script = CInputScript();
  EXPECT_EQ(rt->RunGame(), 0);
  // Each dialog prints its prompt before its answer, so prompts and answers alternate in the
  // output.
  EXPECT_EQ(Output(", "), "hello, sure?, 1, again?, 0, n?, 42, name?, nobody");
}

TEST_F(EventsTest, GameRestartEndsAndStartsAgainWithFreshGlobals) {
  const int32_t a = AddObject("a");
  // Treating unset variables as zero lets global.n += 1 work on the first start.
  game.settings.UninitializedAsZero = true;
  // The drawing state starts over too: black, opaque, left-aligned.
  AddCode(
      a, kEvOther, kOtherGameStart,
      "global.n += 1; show_debug_message('start ' + string(global.n) + ' ' + string(score) + ' ' + "
      "string(health)"
      " + ' ' + string(draw_get_color()) + ' ' + string(draw_get_alpha())); score = 9; health = 40;"
      "draw_set_color(255); draw_set_alpha(0.5)");
  AddCode(a, kEvOther, kOtherGameEnd, "show_debug_message('end')");
  AddCode(a, kEvStep, kStepNormal, "game_restart()");
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(1), 0);
  // At the first start, score is 0, health 100, the draw colour 0 and the alpha 1. The restart in
  // the step ends the game, and no second start fits in one step.
  EXPECT_EQ(Output(", "), "start 1 0 100 0 1, end");
  out.clear();
  EXPECT_EQ(Play(2), 0);
  // After the restart, global.n counts from 1 again, score is back to 0 and the drawing state is
  // reset. health, however, keeps the 40 set before the restart.
  EXPECT_EQ(Output(", "), "start 1 0 100 0 1, end, start 1 0 40 0 1, end");
}

TEST_F(EventsTest, MouseEnterLeaveWheelAndJoystick) {
  const int32_t a = AddObject("a");
  Res().objects.Get(a)->sprite = AddSprite(10, 10, 0, 0, {0, 0, 9, 9});
  AddCode(a, kEvMouse, 10, "show_debug_message('enter ' + string(mouse_x))");
  AddCode(a, kEvMouse, 11, "show_debug_message('leave ' + string(mouse_x))");
  AddCode(a, kEvMouse, 3, "show_debug_message('no button over')");
  AddCode(a, kEvMouse, 60, "show_debug_message('wheel up')");
  AddCode(a, kEvMouse, 17, "show_debug_message('stick right')");
  AddCode(a, kEvMouse, 23, "show_debug_message('stick button 3')");
  // The instance covers 20 to 29. The script moves the mouse in at step 2 and out again at step 3,
  // scrolls the wheel at step 3 and sends joystick input at step 4.
  Place(0, a, 20, 20, 100001);
  std::string error;
  ASSERT_TRUE(
      ParseInputScript("1 mouse_move 50 50\n2 mouse_move 25 25\n3 mouse_move 50 50\n"
                       "3 wheel_up\n4 joy 1 50000 32767 4\n",
                       input, error))
      << error;
  EXPECT_EQ(Play(4), 0);
  // "no button over" prints before "enter", and each enter, leave, wheel and joystick event prints
  // once.
  EXPECT_EQ(Output(", "),
            "no button over, enter 25, leave 50, wheel up, stick right, stick button 3");
}

TEST_F(EventsTest, EscapeEndsTheGameAndCloseBoxActsAsEscape) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvStep, kStepNormal, "show_debug_message('step')");
  AddCode(a, kEvOther, kOtherCloseButton, "show_debug_message('close button')");
  Place(0, a, 0, 0, 100001);
  // The key-down at step 3 ends the game before that step's step event runs, so only two steps
  // print.
  input.push_back({3, RInputEvent::kKeyDown, 27, 0, 0, 0, ""});
  EXPECT_EQ(Play(10), 0);
  EXPECT_EQ(Output(), "step step");
  input.clear();
  // The close request at step 2 ends the game the same way, so just one step prints.
  input.push_back({2, RInputEvent::kClose, 0, 0, 0, 0, ""});
  out.clear();
  EXPECT_EQ(Play(10), 0);
  EXPECT_EQ(Output(), "step");
  // With CloseAsEsc off, the same close request runs the close button event instead, and the game
  // goes on through both steps.
  game.settings.CloseAsEsc = false;
  out.clear();
  EXPECT_EQ(Play(2), 0);
  EXPECT_EQ(Output(), "step close button step");
}

}  // namespace
}  // namespace bk
