// Debug mode: the message list, the watches evaluated every step and the debug window
// driven without a window.
#include <gtest/gtest.h>

#include "UI_Fixture.h"
#include "script/Code_Error.h"
#include "ui/UI_Debug.h"

namespace bk {
namespace {

using platform::RDialogEvent;

class DebugTest : public UITest {
 protected:
  CDebugger& Debugger() {
    family->EnableDebugger();
    return *family->debugger;
  }
};

TEST_F(DebugTest, WatchesShowValuesOrTheirErrorWithoutDisturbingTheGame) {
  MakeUI();
  Exec("global.a = 5; global.s = 'x'");
  const struct {
    const char* expression;
    const char* value;  // the row's value when it evaluates
    bool error;         // an error text instead
  } cases[] = {
      {"1 + 2", "3", false},
      {"global.a * 2", "10", false},
      {"global.s + string(global.a)", "x5", false},
      {"global.a > 3", "1", false},
      {"1 +", "", true},                 // does not compile
      {"(global.a", "", true},           // nor this
      {"global.missing + 1", "", true},  // an unknown variable when run
      {"global.s * 2", "", true},        // wrong operand types
  };
  CDebugger& d = Debugger();
  Exec("error_occurred = false");
  for (const auto& c : cases) d.AddWatch(*state, rt->TemporaryRunInstance(), c.expression);
  d.AddWatch(*state, rt->TemporaryRunInstance(), "   ");  // blank: nothing added
  ASSERT_EQ(d.Watches().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CDebugger::RWatch& w = d.Watches()[i];
    EXPECT_EQ(w.expression, cases[i].expression);
    EXPECT_EQ(!w.error.empty(), cases[i].error) << w.expression << ": " << w.error;
    if (!cases[i].error) {
      EXPECT_EQ(w.value, cases[i].value) << w.expression;
    }
    EXPECT_EQ(w.error.find('\r'), std::string::npos) << w.error;
  }
  d.Refresh(*state, rt->TemporaryRunInstance());
  // The failing watches left no trace in the game's own error state.
  EXPECT_FALSE(state->error.flag);
  EXPECT_FALSE(state->error.aborting);
  EXPECT_EQ(Real("return error_occurred"), 0);
  EXPECT_FALSE(rt->fatal);
  // A variable that appears later makes its watch good on the next refresh.
  Exec("global.missing = 41");
  d.Refresh(*state, rt->TemporaryRunInstance());
  EXPECT_EQ(d.Watches()[6].value, "42");
  EXPECT_TRUE(d.Watches()[6].error.empty());
  d.RemoveWatch(0);
  d.RemoveWatch(99);  // out of range: nothing
  EXPECT_EQ(d.Watches().size(), std::size(cases) - 1);
  EXPECT_EQ(d.Watches()[0].expression, "global.a * 2");
}

TEST_F(DebugTest, MessagesAndWatchesFollowTheRunningGame) {
  const int32_t counter = AddObject("counter");
  AddCode(counter, kEvStep, kStepNormal,
          "global.n += 1; show_debug_message('step ' + string(global.n))");
  AddCode(counter, kEvCreate, 0, "global.n = 0");
  Place(0, counter, 0, 0, 100001);
  MakeUI();
  CDebugger& d = Debugger();
  d.AddWatch(*state, rt->TemporaryRunInstance(), "global.n * 10");
  rt->options.frames = 3;
  EXPECT_EQ(rt->RunGame(), 0);
  // Printed as before, and kept for the window.
  EXPECT_EQ(Output(), "step 1 step 2 step 3");
  EXPECT_EQ(std::vector<std::string>(d.Messages().begin(), d.Messages().end()),
            (std::vector<std::string>{"step 1", "step 2", "step 3"}));
  EXPECT_EQ(d.Watches()[0].value, "30");
}

TEST_F(DebugTest, TheMessageListKeepsTheNewest) {
  MakeUI();
  CDebugger& d = Debugger();
  for (size_t i = 0; i < kMaxDebugMessages + 5; ++i) d.AddMessage(std::to_string(i));
  ASSERT_EQ(d.Messages().size(), kMaxDebugMessages);
  EXPECT_EQ(d.Messages().front(), "5");
  EXPECT_EQ(d.Messages().back(), std::to_string(kMaxDebugMessages + 4));
}

TEST_F(DebugTest, HeadlessRunsKeepNoDebugger) {
  game.debug_flag = true;
  MakeUI();
  EXPECT_EQ(family->debugger, nullptr);
}

TEST_F(DebugTest, TheWindowAddsSelectsAndRemovesWatches) {
  MakeUI();
  CDebugger& d = Debugger();
  d.AddMessage("hello");
  CDebugView view(
      d, [&](const std::string& e) { d.AddWatch(*state, rt->TemporaryRunInstance(), e); },
      [&](size_t i) { d.RemoveWatch(i); });
  auto type = [&view](const std::string& text) {
    for (unsigned char c : text) view.Event({RDialogEvent::kChar, c});
    view.Event({RDialogEvent::kKeyDown, 13});
  };
  type("2 * 21");
  type("1 +");
  type(
      "x\x08"
      "7");  // backspace edits the field
  EXPECT_TRUE(view.InputText().empty());
  EXPECT_EQ(view.MessageRows(), std::vector<std::string>{"hello"});
  const std::vector<std::string> rows = view.WatchRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "2 * 21 = 42");
  EXPECT_NE(rows[1].find("1 +  ("), std::string::npos) << rows[1];
  EXPECT_EQ(rows[2], "7 = 7");
  // Down twice selects the second row; Delete removes it.
  view.Event({RDialogEvent::kKeyDown, 40});
  view.Event({RDialogEvent::kKeyDown, 40});
  EXPECT_EQ(view.Selected(), 1);
  view.Event({RDialogEvent::kKeyDown, 46});
  EXPECT_EQ(view.WatchRows(), (std::vector<std::string>{"2 * 21 = 42", "7 = 7"}));
  view.Event({RDialogEvent::kKeyDown, 40});
  view.Event({RDialogEvent::kKeyDown, 40});
  view.Event({RDialogEvent::kKeyDown, 46});
  view.Event({RDialogEvent::kKeyDown, 46});
  view.Event({RDialogEvent::kKeyDown, 46});  // nothing left to remove
  EXPECT_TRUE(d.Watches().empty());
  const TBitmap32& frame = view.Frame();
  EXPECT_GT(frame.width, 0);
  EXPECT_FALSE(view.Done());
  for (int key : {27, 123}) {
    CDebugView closing(d, nullptr, nullptr);
    closing.Event({RDialogEvent::kKeyDown, 13});  // without an add hook: nothing
    closing.Event({RDialogEvent::kKeyDown, key});
    EXPECT_TRUE(closing.Done()) << key;
  }
}

}  // namespace
}  // namespace bk
