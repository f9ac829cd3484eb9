// execute_string and execute_file, and variables by name.
#include <gtest/gtest.h>

#include <fstream>

#include "script/Function_Dynamic.h"
#include "script/Function_Variable.h"
#include "script/Script_TestSupport.h"
#include "support/Test_Folder.h"

using namespace bk;
using namespace bk::test;

namespace {

// Records each error text shown and answers kIgnore, so the failing code's caller goes on and the
// tests can count the messages.
struct RecordingWindow : IErrorWindow {
  std::vector<std::string> shown;
  // Clears the area after copying it, so the next error starts from empty text.
  Choice Show(std::string& area, bool) override {
    shown.push_back(area);
    area.clear();
    return kIgnore;
  }
};

class DynamicCodeTest : public ::testing::Test {
 protected:
  // Error display is on and routed to the recording window, so every error the dynamic code
  // reports lands in window.shown.
  DynamicCodeTest() {
    f.settings.DisplayErrors = true;
    f.state.error_window = &window;
    RegisterDynamicFunctions(f.state, &dynamic);
    RegisterVariableFunctions(f.state);
  }
  double Real(const std::string& code) { return f.Real(code); }
  std::string Str(const std::string& code) { return f.Str(code); }
  void AddScript(const std::string& name, const std::string& code) { f.AddScript(name, code); }
  bool CompileScripts() { return f.CompileScripts(); }
  ScriptFixture f;
  // The fixture's own instance, which runs the code and whose id is 100001.
  TestInstance* self = f.self;
  TestFolder folder;
  RecordingWindow window;
  CDynamicCode dynamic;
};

// The nested code has its own arguments: argument0 is 4 and argument1 was not passed, so it reads
// 0, giving 4 + 0 + 1 = 5, while the caller's 7 and 9 are untouched.
TEST_F(DynamicCodeTest, ArgumentsReturnValueAndCallerSlots) {
  // The caller's argument0 is 7 both before and after the nested code ran with its own.
  AddScript("outer",
            "var a; a = execute_string('return argument0 + argument1 + 1', 4);"
            "return string(a) + ' ' + string(argument0) + ' ' + string(argument1)");
  ASSERT_TRUE(CompileScripts());
  EXPECT_EQ(Str("return outer(7, 9)"), "5 7 9");
  EXPECT_EQ(Real("return execute_string('x = 3')"), 0);  // no return: 0
  EXPECT_EQ(self->x, 3);
  // No argument at all returns 0 without showing any error.
  EXPECT_EQ(Real("return execute_string()"), 0);
  EXPECT_TRUE(window.shown.empty());
}

TEST_F(DynamicCodeTest, CodeSeesScriptsAndSelf) {
  AddScript("twice", "return argument0 * 2");
  ASSERT_TRUE(CompileScripts());
  // twice(5) + 100001 - 100001 = 10, so the string sees both user scripts and the caller's self.
  EXPECT_EQ(Real("x = 5; return execute_string('return twice(x) + id - 100001')"), 10);
}

TEST_F(DynamicCodeTest, CompileErrorIsShownEveryTimeAndCallerGoesOn) {
  // Each failed compile shows an error and returns 0, so r is 0 and the result is 1; failing text
  // is not cached, so the same text fails and shows again.
  EXPECT_EQ(Real("var r; r = execute_string('x = '); r += execute_string('x = '); return r + 1"),
            1);
  ASSERT_EQ(window.shown.size(), 2u);
  EXPECT_NE(window.shown[0].find("COMPILATION ERROR in string to be executed\n"),
            std::string::npos);
  EXPECT_EQ(dynamic.CachedUnits(), 0u);
}

TEST_F(DynamicCodeTest, RunErrorIsShownAtOnceAndCallerGoesOn) {
  // The run error is shown during the call, and the caller still returns its 8.
  EXPECT_EQ(Real("execute_string('y = undefined_thing + 1'); return 8"), 8);
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_NE(window.shown[0].find("undefined_thing"), std::string::npos);
}

TEST_F(DynamicCodeTest, SameTextCompilesOnceAndInvalidateDropsIt) {
  // The same text runs five times with i from 0 to 4, summing 2 * 10 = 20, but is compiled and
  // cached once.
  EXPECT_EQ(Real("var i, s; s = 0; for (i = 0; i < 5; i += 1) s += execute_string('return "
                 "argument0 * 2', i); return s"),
            20);
  EXPECT_EQ(dynamic.CachedUnits(), 1u);
  dynamic.Invalidate();
  EXPECT_EQ(dynamic.CachedUnits(), 0u);
}

TEST_F(DynamicCodeTest, CodeThatRunsItselfEndsAtTheNestingBound) {
  // Each level runs the same text again; the innermost level reports the bound.
  EXPECT_EQ(Real("global.s = 'execute_string(global.s)'; execute_string(global.s); return 1"), 1);
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_NE(window.shown[0].find("nested too deeply"), std::string::npos);
}

TEST_F(DynamicCodeTest, ExecuteFileJoinsLinesAndReportsAMissingFile) {
  const std::string path = (folder / "code.txt").string();
  // Mixed line ends are joined into carriage returns, so the trailing // comment ends at its line;
  // with argument0 2 the file returns 6.
  std::ofstream(path, std::ios::binary) << "var a;\r\na = argument0 * 3\nreturn a // done\r\n";
  EXPECT_EQ(Real("return execute_file('" + path + "', 2)"), 6);
  // A missing file shows one error and yields 0, so the sum is 1.
  EXPECT_EQ(Real("return execute_file('" + (folder / "none.txt").string() + "') + 1"), 1);
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_NE(window.shown[0].find("Trying to execute non-existing file."), std::string::npos);
  std::ofstream((folder / "bad.txt").string(), std::ios::binary) << "x = ";
  Real("execute_file('" + (folder / "bad.txt").string() + "')");
  ASSERT_EQ(window.shown.size(), 2u);
  EXPECT_NE(window.shown[1].find("COMPILATION ERROR in file to be executed"), std::string::npos);
}

TEST(JoinLinesWithCRTest, EveryLineEndsWithOneCR) {
  // Each of CR-LF, LF and CR becomes one carriage return, a blank line is kept, the last line gets
  // one too, and empty input stays empty.
  EXPECT_EQ(JoinLinesWithCR("a\r\nb\nc\rd"), "a\rb\rc\rd\r");
  EXPECT_EQ(JoinLinesWithCR("a\n\nb\r\n"), "a\r\rb\r");
  EXPECT_EQ(JoinLinesWithCR(""), "");
}

TEST_F(DynamicCodeTest, GlobalVariablesByName) {
  EXPECT_EQ(Real("return variable_global_exists('score2')"), 0);
  EXPECT_EQ(Real("variable_global_set('score2', 3); return global.score2"), 3);
  EXPECT_EQ(Real("return variable_global_exists('score2') + variable_global_get('score2')"), 4);
  // Reading an unset global by name gives 0 and shows no error.
  EXPECT_EQ(Real("return variable_global_get('never_set')"), 0);
  EXPECT_EQ(Real("variable_global_array_set('g', 4, 11); return global.g[4] + "
                 "variable_global_array_get('g', 4)"),
            22);
  EXPECT_EQ(Real("variable_global_array2_set('h', 2, 3, 5); return global.h[2, 3] + "
                 "variable_global_array2_get('h', 2, 3)"),
            10);
  EXPECT_TRUE(window.shown.empty());
  f.SetUninitializedAsZero(true);
  // With uninitialized variables read as zero, any name counts as existing, even one never set.
  EXPECT_EQ(Real("return variable_global_exists('still_never_set')"), 1);
}

TEST_F(DynamicCodeTest, LocalVariablesByNameUseSelfAndBuiltIns) {
  EXPECT_EQ(Real("return variable_local_exists('mine')"), 0);
  EXPECT_EQ(Real("variable_local_set('mine', 6); return mine + variable_local_exists('mine')"), 7);
  // Setting x by name writes the instance's built-in x, so it reads back as 12 and exists.
  EXPECT_EQ(Real("variable_local_set('x', 12); return variable_local_get('x') + "
                 "variable_local_exists('x')"),
            13);
  EXPECT_EQ(self->x, 12);
  EXPECT_EQ(Real("variable_local_array2_set('m', 1, 2, 9); return m[1, 2] + "
                 "variable_local_array2_get('m', 1, 2)"),
            18);
  // with runs the set on instance 100002, so self's own mine keeps its 6.
  EXPECT_EQ(Real("with (100002) variable_local_set('mine', 1); return mine"), 6);
}

TEST_F(DynamicCodeTest, IndexesOutsideTheStoreAreRefused) {
  struct Case {
    const char* code;
    const char* message;
  };
  // Indexes of 32000 or more and below 0 are refused with a message, -0.6 included, and the call's
  // caller goes on.
  const Case cases[] = {
      {"variable_global_array_set('a', 32000, 1)", "Array index >= 32000"},
      {"variable_global_array2_get('a', 1, 32000)", "Array index >= 32000"},
      {"variable_local_array_set('a', -1, 1)", "Array index < 0"},
      {"variable_local_array2_set('a', -2, 0, 1)", "Array index < 0"},
      {"variable_global_array_get('a', -0.6)", "Array index < 0"},
  };
  // The window is cleared per case so each case must show exactly one message of its own.
  for (const Case& c : cases) {
    window.shown.clear();
    EXPECT_EQ(Real(std::string(c.code) + "; return 1"), 1) << c.code;
    ASSERT_EQ(window.shown.size(), 1u) << c.code;
    EXPECT_NE(window.shown[0].find(c.message), std::string::npos) << c.code;
  }
  // Nothing was written by the refused calls.
  EXPECT_EQ(Real("return variable_global_exists('a') + variable_local_exists('a')"), 0);
}

}  // namespace
