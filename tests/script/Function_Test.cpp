/*
 * Tests for calling built-ins, scripts and extension functions, for argument slots and nesting
 * limits, and for how errors are shown. ShowError is checked headless (standard error and a log
 * file), through a recording error window and with abort settings; ActionErrorText and
 * RunReporting add the action's context. Each test builds its own ScriptFixture, and some swap in
 * their own host or error window.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "script/Script_TestSupport.h"
#include "support/Test_Folder.h"

using namespace bk;
using namespace bk::test;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Records each error text shown and whether it was fatal, and answers with a preset choice.
struct RecordingWindow : IErrorWindow {
  std::vector<std::pair<std::string, bool>> shown;
  Choice answer = kIgnore;
  Choice Show(std::string& area, bool fatal) override {
    shown.emplace_back(area, fatal);
    return answer;
  }
};

void F_twice(const RFunctionCall& c, RValue& r) {
  r.SetReal(c.args[0].Real() * 2);
}
void F_count(const RFunctionCall& c, RValue& r) {
  // Returns the argument count plus the int that the registration's data points to, if any.
  r.SetReal(c.argc + (c.data ? *static_cast<int*>(c.data) : 0));
}

// One extension function (index 0): argument0 + 1000 * argc.
struct ExtensionHost : TestHost {
  // Only index 0 exists; for any other index it returns false and leaves the result unset.
  bool CallExtensionFunction(int32_t index, CScriptInstance*, CScriptInstance*, int32_t argc,
                             const RValue* args, RValue& result) override {
    if (index != 0) return false;
    result.SetReal(args[0].Real() + 1000 * argc);
    return true;
  }
};

}  // namespace

TEST(ScriptFunctions, RegistrationLookupAndCounts) {
  ScriptFixture f;
  static constexpr RFunctionRow kRows[] = {{"twice", 1, F_twice}, {"count_args", -1, F_count}};
  int family_data = 100;
  // Every row shares family_data, so count_args adds 100 to its count: 3 arguments give 103, none
  // give 100.
  RegisterFunctions(f.state, kRows, &family_data);
  // The first registration keeps the name: twice(4) still gives 8 through F_twice.
  RegisterFunction(f.state, "twice", F_count, 1);  // a later duplicate never wins
  EXPECT_EQ(f.Real("return twice(4)"), 8.0);
  EXPECT_EQ(f.Real("return count_args(1, 2, 3)"), 103.0);
  EXPECT_EQ(f.Real("return count_args()"), 100.0);
  int32_t index = -1;
  ASSERT_TRUE(FindFunction(f.state, "twice", index));
  EXPECT_EQ(ArgumentCount(f.state, index), 1);
  // An index that names no function reports -100.
  EXPECT_EQ(ArgumentCount(f.state, 99999), -100);
  f.AddScript("twice", "return argument0 * 3");  // a script hides a built-in
  ASSERT_TRUE(f.CompileScripts());
  ASSERT_TRUE(FindFunction(f.state, "twice", index));
  // A script with the same name takes over the lookup and reports -1 as its argument count.
  EXPECT_EQ(index, kFirstScriptFunction);
  EXPECT_EQ(ArgumentCount(f.state, index), -1);
  EXPECT_EQ(f.Real("return twice(4)"), 12.0);
}

// Built-ins, scripts and extension functions called by their index; an index that names
// nothing fails without harm, and the caller's argument slots and nesting counts come back
// whichever way the call ends.
TEST(ScriptFunctions, CallingByIndex) {
  ScriptFixture f;
  ExtensionHost host;
  f.state.SetHost(&host);
  host.script_names = {"add", "fails"};
  host.scripts.push_back(std::make_unique<CCode>("return argument0 + argument1", false));
  host.scripts.push_back(std::make_unique<CCode>("return nothing_here", false));
  for (auto& s : host.scripts) ASSERT_TRUE(s->Compile(f.state));
  const int32_t twice = RegisterFunction(f.state, "twice", F_twice, 1);
  const int32_t no_handler = RegisterFunction(f.state, "no_handler", nullptr, 0);
  struct Case {
    int32_t index;
    bool ok;
    const char* result;
  };
  // The extension gives 4 + 1000 * 2 = 2004. A script that fails leaves "ERROR"; every other
  // failure leaves the real 0 in place of "stale".
  const Case cases[] = {
      {twice, true, "8"},
      {kFirstScriptFunction, true, "9"},
      {kFirstExtensionFunction, true, "2004"},
      {kFirstScriptFunction + 1, false, "ERROR"},
      {kFirstExtensionFunction + 1, false, "0"},
      {kFirstScriptFunction + 7, false, "0"},
      {int32_t(f.state.functions.size()), false, "0"},
      {no_handler, false, "0"},
      {-1, false, "0"},
  };
  std::array<RValue, kArgumentSlots> args;
  args[0].SetReal(4);
  args[1].SetReal(5);
  // The caller's own argument slot and top are set so that each call can be checked for putting
  // them back.
  f.state.arguments[0].SetReal(77);
  f.state.argument_top = 1;
  for (const Case& c : cases) {
    RValue result("stale");
    EXPECT_EQ(CallFunction(f.state, c.index, f.self, f.other, args.data(), 2, result), c.ok)
        << c.index;
    EXPECT_EQ(result.IsReal() ? std::to_string(int(result.Real())) : result.ToStdString(), c.result)
        << c.index;
    EXPECT_EQ(f.state.arguments[0].Real(), 77.0) << c.index;
    EXPECT_EQ(f.state.argument_top, 1) << c.index;
    EXPECT_EQ(f.state.call_depth, 0) << c.index;
    EXPECT_EQ(f.state.run_depth, 0) << c.index;
  }
  EXPECT_EQ(args[0].Real(), 4.0);  // the caller's values are copied, not taken
  // Code that names a built-in without a handler gets an error, not a crash.
  f.state.SetHost(&f.host);
  EXPECT_EQ(f.Message("return no_handler()"), "Unknown function or script.");
}

TEST(ScriptFunctions, ScriptArgumentsAreSavedAndRestored) {
  ScriptFixture f;
  f.AddScript("inner", "return argument0 * 100 + argument3");
  f.AddScript("outer", "var r; r = inner(argument1); return r + argument0 + argument3 * 1000");
  f.AddScript("noret", "a = 1");
  ASSERT_TRUE(f.CompileScripts());
  // inner sees argument3 as 0 although outer had it set; outer sees its own again afterwards.
  EXPECT_EQ(f.Real("return outer(1, 2, 3, 4)"), 4000.0 + 200.0 + 1.0);
  // inner(5) gives 500, and the caller's argument0 of 9 survives the call: 5000 + 9.
  EXPECT_EQ(f.Real("argument0 = 9; r = inner(5); return r * 10 + argument0"), 5009.0);
  EXPECT_EQ(f.Real("return noret(1)"), 0.0);
  EXPECT_EQ(f.Real("return argument[20] + argument[1]"), 9.0);  // slot 0 keeps the 9 set above
}

TEST(ScriptFunctions, FailingScriptsStackTheirNames) {
  ScriptFixture f;
  f.AddScript("scr_b", "return undefined_thing");
  f.AddScript("scr_a", "x = 1;\rreturn scr_b()");
  ASSERT_TRUE(f.CompileScripts());
  RValue v = f.Run("return scr_a()");
  // Each script the error passes through adds its own header, outermost first, ahead of the code
  // error.
  EXPECT_EQ(v.ToStdString(),
            "RUN: In script scr_a:\rIn script scr_b:\rError in code at line 1:\r   return "
            "undefined_thing\r"
            "         ^\rat position 8: Unknown variable undefined_thing");
}

TEST(ScriptFunctions, RecursionIsDeepButBounded) {
  ScriptFixture f;
  f.AddScript("down", "if (argument0 <= 0) return 0; return down(argument0 - 1) + 1");
  ASSERT_TRUE(f.CompileScripts());
  EXPECT_EQ(f.Real("return down(15000)"), 15000.0);
  // A million levels hit the nesting limit; afterwards call_depth is back to 0 and a short
  // recursion works again.
  RValue v = f.Run("return down(1000000)");
  EXPECT_NE(v.ToStdString().find("Script calls are nested too deeply"), std::string::npos);
  EXPECT_EQ(v.ToStdString().rfind("RUN: In script down:\rIn script down:", 0), 0u);
  EXPECT_EQ(f.state.call_depth, 0);
  EXPECT_EQ(f.Real("return down(10)"), 10.0);
}

TEST(ScriptErrorPath, HeadlessShowErrorGoesToStandardErrorAndTheLog) {
  ScriptFixture f;
  TestFolder folder;
  const std::string log = (folder / "game_errors.log").string();
  f.state.log_path = log;
  f.settings.WriteErrors = true;
  f.settings.DisplayErrors = true;
  testing::internal::CaptureStderr();
  ShowError(f.state, "first\rline", false);
  ShowError(f.state, "second", false);
  std::string err = testing::internal::GetCapturedStderr();
  // Standard error gets the message with \r turned into \n; the log gets the raw text plus three
  // "\r\n".
  EXPECT_EQ(err, "first\nline\nsecond\n");
  EXPECT_EQ(ReadFile(log), "first\rline\r\n\r\n\r\nsecond\r\n\r\n\r\n");
  EXPECT_TRUE(f.state.error.occurred);
  EXPECT_EQ(f.state.error.last, "second");
  EXPECT_EQ(f.host.game_end_requests, 0);
  EXPECT_EQ(f.Real("return error_occurred"), 1.0);
  EXPECT_EQ(f.Str("return error_last"), "second");
  // Scripts can read error_occurred and error_last, and writing them clears the state.
  EXPECT_EQ(f.Real("error_occurred = false; error_last = ''; return error_occurred"), 0.0);
  EXPECT_EQ(f.state.error.last, "");
  // A new game run truncates the log at its first error.
  ScriptFixture g;
  g.state.log_path = log;
  g.settings.WriteErrors = true;
  testing::internal::CaptureStderr();
  // A fatal error sets aborting and asks the host once to end the game, so the error after it is
  // ignored.
  ShowError(g.state, "third", true);
  ShowError(g.state, "ignored after abort", true);
  testing::internal::GetCapturedStderr();
  // The second fixture's first error truncates the log, so only "third" is left.
  EXPECT_EQ(ReadFile(log), "third\r\n\r\n\r\n");
  EXPECT_TRUE(g.state.error.aborting);
  EXPECT_EQ(g.host.game_end_requests, 1);
  std::remove(log.c_str());
}

TEST(ScriptErrorPath, AbortOnErrorsMakesEveryErrorFatal) {
  ScriptFixture f;
  f.settings.AbortOnErrors = true;
  testing::internal::CaptureStderr();
  ShowError(f.state, "x", false);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(f.state.error.aborting);
  EXPECT_EQ(f.host.game_end_requests, 1);
}

TEST(ScriptErrorPath, WindowedModeAccumulatesAndAbortMakesFatal) {
  ScriptFixture f;
  f.settings.DisplayErrors = true;
  RecordingWindow window;
  f.state.error_window = &window;
  ShowError(f.state, "one\r\ntwo", false);
  ASSERT_EQ(window.shown.size(), 1u);
  // Each error is added to the window text under a rule line, with "\r\n" turned into "\n".
  EXPECT_EQ(window.shown[0].first, "\n___________________________________________\none\ntwo\n");
  EXPECT_FALSE(window.shown[0].second);
  EXPECT_FALSE(f.state.error.aborting);
  // Answering abort turns the error into a fatal one and asks for the game to end.
  window.answer = IErrorWindow::kAbort;
  ShowError(f.state, "three", false);
  EXPECT_EQ(window.shown[1].first,
            "\n___________________________________________\none\ntwo\n"
            "\n___________________________________________\nthree\n");
  EXPECT_TRUE(f.state.error.aborting);
  EXPECT_EQ(f.host.game_end_requests, 1);
}

TEST(ScriptErrorPath, ActionErrorForms) {
  RActionContext ev;
  ev.kind = RActionContext::kEvent;
  ev.action_index = 1;
  ev.event_name = "Step Event";
  ev.object_name = "obj_player";
  // action_index counts from 0 but is printed from 1; the fatal flag adds "FATAL " and the
  // time-line form names the step.
  EXPECT_EQ(ActionErrorText(ev, "msg", false),
            "ERROR in\r\naction number 2\r\nof Step Event\r\nfor object obj_player:\r\n\r\nmsg");
  RActionContext tl;
  tl.kind = RActionContext::kTimeLine;
  tl.action_index = 0;
  tl.step = 30;
  tl.timeline_name = "tl_intro";
  EXPECT_EQ(
      ActionErrorText(tl, "msg", true),
      "FATAL ERROR in\r\naction number 1\r\nat time step 30\r\nof time line tl_intro:\r\n\r\nmsg");
}

TEST(ScriptErrorPath, RunReportingShowsTheErrorOnceAndClearsTheFlag) {
  ScriptFixture f;
  f.host.context.kind = RActionContext::kEvent;
  f.host.context.event_name = "Create Event";
  f.host.context.object_name = "obj";
  CCode code("a = b", false);
  ASSERT_TRUE(code.Compile(f.state));
  RValue r;
  testing::internal::CaptureStderr();
  // RunReporting shows the error once, wrapped in the host's action context, then clears the flag
  // while occurred stays set.
  EXPECT_FALSE(RunReporting(f.state, f.self, f.other, code, r));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      err.rfind(
          "ERROR in\naction number 1\nof Create Event\nfor object obj:\n\nError in code at line 1:",
          0),
      0u);
  EXPECT_FALSE(f.state.error.flag);
  EXPECT_TRUE(f.state.error.occurred);
}

namespace {

// Like event_perform: a built-in that starts a nested run of a unit.
void F_nest(const RFunctionCall& c, RValue& r) {
  auto* code = static_cast<CCode*>(c.data);
  // Passes the first argument as argument0 of the nested run; a failed run becomes the string
  // "failed" instead of failing the caller.
  ArgumentSet(c.state, 0, c.args[0]);
  if (!Run(c.state, c.self, c.other, *code, r)) r.SetString("failed");
}

}  // namespace

TEST(ScriptFunctions, NestedRunsFromBuiltinsAreDeepButBounded) {
  ScriptFixture f;
  CCode code("if (argument0 <= 0) return 0; return nest(argument0 - 1) + 1", false);
  RegisterFunction(f.state, "nest", F_nest, 1, &code);
  ASSERT_TRUE(code.Compile(f.state));
  EXPECT_EQ(f.Real("return nest(30000)"), 30000.0);
  CCode endless("return nest(1) + 1", false);
  // Points nest at code that calls itself without end, so the run-nesting limit is reached;
  // run_depth is back to 0 afterwards.
  f.state.functions.back().data = &endless;
  ASSERT_TRUE(endless.Compile(f.state));
  EXPECT_EQ(f.Str("return nest(1)"), "failed");  // a built-in never fails its caller's run
  EXPECT_NE(f.state.error.text.find("Code runs are nested too deeply."), std::string::npos);
  EXPECT_EQ(f.state.run_depth, 0);
}

TEST(ScriptFunctions, ArgumentsChangedInPlaceAreStillSavedAndCleared) {
  ScriptFixture f;
  f.AddScript("peek5", "return argument5");
  f.AddScript("outer5", "argument5 += 7; argument5 *= 2; return peek5(1) * 1000 + argument5");
  ASSERT_TRUE(f.CompileScripts());
  // argument5 becomes (0 + 7) * 2 = 14, and peek5 sees its own cleared slot (0), so the result is
  // 14.
  EXPECT_EQ(f.Real("return outer5()"), 14.0);
  // The caller's argument7 of 2 comes back unchanged after outer5, so 14 + 2 gives 16.
  EXPECT_EQ(f.Real("argument7 = 3; argument7 -= 1; return outer5() + argument7"), 16.0);
}

TEST(ScriptFunctions, CompilingAllScriptsStopsAtTheFirstFailureAsAFatalError) {
  ScriptFixture f;
  f.AddScript("good", "return 1");
  f.AddScript("bad", "return )");
  f.AddScript("later", "return 2");
  testing::internal::CaptureStderr();
  // Compiling stops at bad: good is compiled, later is not, and the failure is fatal.
  EXPECT_FALSE(CompileAllScripts(f.state));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("COMPILATION ERROR in Script: bad\nError in code at line 1:", 0), 0u);
  EXPECT_TRUE(f.host.scripts[0]->Compiled());
  EXPECT_FALSE(f.host.scripts[2]->Compiled());
  EXPECT_TRUE(f.state.error.aborting);
  EXPECT_EQ(f.host.game_end_requests, 1);
}
