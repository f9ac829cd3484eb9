// Starting programs, the game's parameters, the environment and disk space.
#include <sys/stat.h>

#include <filesystem>

#include "System_Fixture.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

class ProgramTest : public SystemTest {
 protected:
  // A program that writes each of its arguments on a line of args.out.
  void MakeArgumentPrinter(const std::string& name) {
    Put(folder / name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.out\n");
    fs::permissions(folder / name, fs::perms::owner_all);
  }
  RSystemOptions Allowed() {
    RSystemOptions o;
    o.allow_exec = true;
    return o;
  }
};

TEST_F(ProgramTest, ArgumentsReachTheProgramWithoutAShell) {
  MakeSystem(false, Allowed());
  MakeArgumentPrinter("Show Args.sh");
  // The program's name holds a blank and is found without regard to case; quotes group,
  // a backslash before a quote makes it literal, and nothing is expanded or run by a shell.
  Run(R"(execute_program('show args.SH', '"two words" a\"b $(touch pwned) x;y "" ' + "'q'", 1))");
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Contents(folder / "args.out"), "two words\na\"b\n$(touch\npwned)\nx;y\n\n'q'\n");
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  // The whole command line split when the program is named with its arguments.
  fs::remove(folder / "args.out");
  MakeArgumentPrinter("show.sh");
  Run(R"(execute_program('show.sh "first arg"', 'second', true))");
  EXPECT_EQ(Contents(folder / "args.out"), "first arg\nsecond\n");
  Run("execute_program('no_such_program_here', 'x', 0)");
  EXPECT_EQ(Error(), "Cannot execute no_such_program_here");
  Run("execute_shell('', '')");
  EXPECT_EQ(Error(), "Cannot execute ");
}

TEST_F(ProgramTest, HeadlessRunsOnlyPrintWithoutPermission) {
  MakeSystem();
  MakeArgumentPrinter("show.sh");
  Run(R"(execute_program('show.sh', 'a "b c"', 1); execute_shell('http://example.invalid/', ''))");
  EXPECT_EQ(Error(), "");
  EXPECT_FALSE(fs::exists(folder / "args.out"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "execute_program: not started without --allow-exec: ./show.sh a 'b c'");
  EXPECT_EQ(out[1],
            "execute_shell: not started without --allow-exec: xdg-open http://example.invalid/");
}

TEST_F(ProgramTest, ParametersEnvironmentAndDisks) {
  RSystemOptions o;
  o.parameters = {"/games/mygame.exe", "-level", "two words"};
  MakeSystem(false, o);
  struct Case {
    const char* code;
    const char* text;
  };
  ::setenv("BK_SYSTEM_TEST_VALUE", "hello there", 1);
  const Case cases[] = {
      {"return string(parameter_count())", "2"},
      {"return parameter_string(0)", "/games/mygame.exe"},
      {"return parameter_string(2)", "two words"},
      {"return parameter_string(3)", ""},
      {"return parameter_string(-1)", ""},
      {"return environment_get_variable('BK_SYSTEM_TEST_VALUE')", "hello there"},
      {"return environment_get_variable('BK_SYSTEM_TEST_UNSET')", ""},
      {"return string(disk_free('Q'))", "-1"},
      {"return string(disk_size('1'))", "-1"},
  };
  for (const Case& t : cases) EXPECT_EQ(Text(t.code), t.text) << t.code;
  for (const char* code : {"return disk_free()", "return disk_size('')", "return disk_free('c')",
                           "return disk_size('C:\\')"})
    EXPECT_GT(Real(code), 0) << code;
  EXPECT_GE(Real("return disk_size()"), Real("return disk_free()"));
  // A drive a game has used has a size too.
  Run("directory_create('d:\\x')");
  EXPECT_GT(Real("return disk_size('D')"), 0);
}

}  // namespace
}  // namespace bk
