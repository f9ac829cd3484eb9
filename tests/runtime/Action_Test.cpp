// The action interpreter: blocks, questions with else and not, repeat, exit, applies-to,
// relative actions, variable actions and the lookup of action functions.
#include "Runtime_Fixture.h"
#include "graphics/Function_Graphics.h"
#include "script/Function_Misc.h"
#include "support/Action_Call.h"

namespace bk {
namespace {

// Wraps the text in single quotes inside the code action without escaping it. The text must
// therefore not contain a quote.
CAction Say(const std::string& text) {
  return CAction::CodeAction("show_debug_message('" + text + "')");
}
// Returns a default action with only its kind changed. The block markers, exit and repeat below
// are built this way.
CAction Kind(int32_t kind) {
  CAction a;
  a.kind = kind;
  return a;
}
using test::Call;
// Marks the action_if call as a question, so it governs the next action or block. not_flag inverts
// its outcome.
CAction If(const std::string& expr, bool not_flag = false) {
  CAction a = Call("action_if", {expr});
  a.is_question = true;
  a.not_flag = not_flag;
  return a;
}
// Kind 5 with the count as its single argument. It repeats the construct that follows it.
CAction Repeat(const std::string& count) {
  CAction a = Kind(5);
  a.argument_count = 1;
  a.arguments[0] = count;
  return a;
}
// Bare actions of kinds 1 to 4 serve as begin block, end block, else and exit.
const CAction Begin = Kind(1), End = Kind(2), Else = Kind(3), Exit = Kind(4);

using ActionTest = RuntimeTest;

TEST_F(ActionTest, BlocksQuestionsRepeatAndExit) {
  struct Case {
    const char* name;
    std::vector<CAction> list;
    const char* output;
  } cases[] = {
      {"true question runs the block, not the else",
       {If("1"), Begin, Say("A"), Say("B"), End, Else, Begin, Say("C"), End, Say("D")},
       "A B D"},
      {"false question runs the else block",
       {If("0"), Begin, Say("A"), Say("B"), End, Else, Begin, Say("C"), End, Say("D")},
       "C D"},
      {"not of 0.4 is true", {If("0.4", true), Say("A"), Else, Say("B")}, "A"},
      {"not of 0.5 is false", {If("0.5", true), Say("A"), Else, Say("B")}, "B"},
      {"repeat runs the next construct", {Repeat("3"), Begin, Say("A"), End, Say("B")}, "A A A B"},
      {"repeat rounds its count", {Repeat("1.5"), Say("A"), Say("B")}, "A A B"},
      {"repeat 0 skips", {Repeat("0"), Say("A"), Say("B")}, "B"},
      {"negative repeat skips a block", {Repeat("-2"), Begin, Say("A"), End, Say("B")}, "B"},
      {"exit in a repeated block ends the event",
       {Repeat("3"), Begin, Say("A"), Exit, End, Say("B")},
       "A"},
      {"nested question inside a skipped question", {If("0"), If("1"), Say("A"), Say("B")}, "B"},
      {"nested false question inside a true one", {If("1"), If("0"), Say("A"), Say("B")}, "B"},
      {"nested blocks are skipped whole",
       {If("0"), Begin, Say("A"), Begin, Say("B"), End, Say("C"), End, Say("D")},
       "D"},
      {"a stray end block and else do nothing", {End, Else, Say("A")}, "A"},
      {"room_goto stops the list", {CAction::CodeAction("room_goto(room0)"), Say("A")}, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh minimal game, so the actions of earlier cases are not carried
    // over. All of its actions go on the game start event of a single instance.
    game = MinimalGame();
    const int32_t a = AddObject("a");
    for (const CAction& action : c.list) AddAction(a, kEvOther, kOtherGameStart, action);
    Place(0, a, 0, 0, 100001);
    out.clear();
    // Play(0) must return 0 for every case, including the one that changes room.
    EXPECT_EQ(Play(0), 0);
    EXPECT_EQ(Output(), c.output) << c.name;
  }
}

TEST_F(ActionTest, AppliesToObjectsOtherAndNoInstances) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  const int32_t none = AddObject("none");
  CAction q = If("x > 5");
  q.use_applies_to = true;
  // A question applied to an object with no instances counts as true, so the following message
  // prints.
  q.applies_to = none;
  AddAction(a, kEvOther, kOtherGameStart, q);
  AddAction(a, kEvOther, kOtherGameStart, Say("no instances: true"));
  // Instance 100003 of b sits at x 0, so not every b instance has x above 5 and the next message
  // is skipped.
  q.applies_to = b;
  AddAction(a, kEvOther, kOtherGameStart, q);
  AddAction(a, kEvOther, kOtherGameStart, Say("all b right of 5"));
  CAction each = CAction::CodeAction("show_debug_message(string(id) + ' ' + string(other.id))");
  each.use_applies_to = true;
  each.applies_to = b;
  // An ordinary action applied to b runs once per b instance, in placement order, with that
  // instance as self and the a instance as other.
  AddAction(a, kEvOther, kOtherGameStart, each);
  Place(0, a, 0, 0, 100001);
  Place(0, b, 10, 0, 100002);
  Place(0, b, 0, 0, 100003);
  EXPECT_EQ(Play(0), 0);
  EXPECT_EQ(Output(", "), "no instances: true, 100002 100001, 100003 100001");
}

TEST_F(ActionTest, RelativeVariableAndFunctionActions) {
  const int32_t a = AddObject("a");
  CAction set = Kind(kActionSetVariable);
  set.arguments[0] = "x";
  set.arguments[1] = "5";
  AddAction(a, kEvOther, kOtherGameStart, set);
  // The second set is relative, so x goes from 5 to 10. The relative move then adds (1, 2), giving
  // 11,2.
  set.relative = true;
  AddAction(a, kEvOther, kOtherGameStart, set);
  CAction move = Call("action_move_to", {"1", "2"});
  move.use_relative = true;
  move.relative = true;
  AddAction(a, kEvOther, kOtherGameStart, move);
  CAction alarm = Call("action_set_alarm", {"4", "12"});  // no alarm 12: nothing
  AddAction(a, kEvOther, kOtherGameStart, alarm);
  alarm.arguments[1] = "2";
  AddAction(a, kEvOther, kOtherGameStart, alarm);
  alarm.use_relative = alarm.relative = true;
  // Alarm 2 is first set to 4 and then raised by 4 relatively, giving 8. Alarm 0 is never touched
  // and reads -1.
  AddAction(a, kEvOther, kOtherGameStart, alarm);
  AddAction(a, kEvOther, kOtherGameStart,
            CAction::CodeAction("show_debug_message(string(x) + ',' + string(y) + ' ' + "
                                "string(alarm[0]) + ' ' + string(alarm[2]))"));
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(0), 0);
  EXPECT_EQ(Output(), "11,2 -1 8");
}

TEST_F(ActionTest, ScriptsShadowActionFunctionsAndCompareChecksKinds) {
  CScript s;
  s.source = "show_debug_message('script ' + string(argument0))";
  // A script named action_move_to takes the place of the built-in action, so the call prints
  // "script 7" instead of moving.
  Res().scripts.Add("action_move_to", s);
  const int32_t a = AddObject("a");
  AddAction(a, kEvOther, kOtherGameStart, Call("action_move_to", {"7", "0"}));
  CAction cmp = Call("action_if_variable", {"'abc'", "'abd'", "1"});
  cmp.is_question = true;
  AddAction(a, kEvOther, kOtherGameStart, cmp);
  AddAction(a, kEvOther, kOtherGameStart, Say("abc < abd"));
  // Comparing 'abc' with 3 mixes a string and a number. The question is then false with no error,
  // so the next message is skipped.
  cmp.arguments[1] = "3";
  AddAction(a, kEvOther, kOtherGameStart, cmp);
  AddAction(a, kEvOther, kOtherGameStart, Say("mixed kinds compare"));
  // The string argument '101' is rejected. The error names action number 6, because action_move is
  // the sixth action added, counting from 1. The event still goes on and prints error_last.
  AddAction(a, kEvOther, kOtherGameStart, Call("action_move", {"'101'", "2"}));
  AddAction(a, kEvOther, kOtherGameStart, CAction::CodeAction("show_debug_message(error_last)"));
  Place(0, a, 0, 0, 100001);
  EXPECT_EQ(Play(0), 0);
  EXPECT_EQ(Output(" | "),
            "script 7 | abc < abd | ERROR in\r\naction number 6\r\nof Other Event: Game Start\r\n"
            "for object a:\r\n\r\nWrong argument to action_move().");
  EXPECT_EQ(state->error.occurred, true);
}

TEST_F(ActionTest, SpriteColourFontCursorAndWebpageActions) {
  // The sprite is the first one added, so its index prints as 0.
  const int32_t spr = AddSprite(4, 4, 0, 0, {0, 0, 3, 3}, 4);
  const int32_t a = AddObject("a");
  Res().fonts.Add("font0", CFont());
  Place(0, a, 0, 0, 100001);
  const std::string sprite =
      "return string(sprite_index) + ' ' + string(image_index) + ' ' + string(image_speed)";
  const std::string transform =
      "return string(image_xscale) + ' ' + string(image_yscale) + ' ' + string(image_angle)";
  struct Case {
    const char* function;
    std::vector<std::string> args;
    std::string check;
    const char* expected;
  } cases[] = {
      {"action_sprite_set", {std::to_string(spr), "2", "0.5"}, sprite, "0 2 0.50"},
      {"action_sprite_set", {std::to_string(spr), "-1", "0"}, sprite, "0 3 0"},
      {"action_set_sprite", {std::to_string(spr), "1", "2"}, sprite, "0 1 2"},
      {"action_sprite_transform", {"2", "3", "45", "0"}, transform, "2 3 45"},
      {"action_sprite_transform", {"2", "3", "45", "1"}, transform, "-2 3 45"},
      {"action_sprite_transform", {"2", "3", "45", "2"}, transform, "2 -3 45"},
      {"action_sprite_transform", {"2", "3", "45", "3"}, transform, "-2 -3 45"},
      {"action_sprite_color",
       {"255", "0.25"},
       "return string(image_blend) + ' ' + string(image_alpha)",
       "255 0.25"},
      {"action_fill_color", {"65280"}, "return draw_get_color()", "65280"},
      {"action_line_color", {"255"}, "return draw_get_color()", "255"},
      {"action_set_cursor", {std::to_string(spr), "0"}, "return cursor_sprite", "0"},
      {"action_webpage", {"'https://example.com/a b;c'"}, "return 0", "0"},
  };
  for (const auto& c : cases) {
    // Each case restarts the game and sets image_index to 3 first, so the expected values start
    // from the same state.
    Make().StartGame();
    CInstance* self = rt->Room()->InstanceAt(0);
    Exec("image_index = 3", self);
    CAction action = Call(c.function, c.args);
    // Preparation must succeed and resolve the action to a function index before RunAction can run
    // it.
    ASSERT_TRUE(rt->PrepareAction(action)) << c.function;
    ASSERT_GE(action.function, 0) << c.function;
    rt->RunAction(self, self, action);
    EXPECT_EQ(ValueToString(Exec(c.check, self)), c.expected) << c.function;
    if (std::string(c.function) == "action_set_cursor") {
      EXPECT_FALSE(rt->SystemCursorShown());
    }
  }
  // The webpage case is the last one, and its URL reaches the output with its space and semicolon
  // unchanged.
  EXPECT_EQ(out.back(), "https://example.com/a b;c");
  // The older font action takes the font as the newer one does.
  Make().StartGame();
  CAction font = Call("action_draw_font_old", {"0"});
  ASSERT_TRUE(rt->PrepareAction(font));
  rt->RunAction(rt->Room()->InstanceAt(0), rt->Room()->InstanceAt(0), font);
  EXPECT_EQ(rt->DrawState().font, 0);
}

TEST_F(ActionTest, CompileErrorInAnActionFailsPreparation) {
  const int32_t a = AddObject("a");
  // "x = " has no right-hand side, so compiling this create code fails.
  AddCode(a, kEvCreate, 0, "x = ");
  RRuntimeOptions o;
  state = std::make_unique<ScriptState>();
  // The runtime is built directly with default options, without starting the game, so that
  // PrepareCode can be called on its own.
  rt = std::make_unique<CRuntime>(game, *state, o);
  EXPECT_FALSE(rt->PrepareCode());
  // rfind from position 0 checks that the error message begins with this text.
  EXPECT_EQ(state->error.last.rfind("COMPILATION ERROR in code action\r", 0), 0u);
}

}  // namespace
}  // namespace bk
