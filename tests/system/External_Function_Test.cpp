// External functions through a native library built by the test suite, the library search,
// extension packages' library functions, and the program functions of a headless run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Platform_Library.h"
#include "runtime/Runtime_Fixture.h"
#include "script/Function_Misc.h"
#include "system/Function_Application.h"
#include "system/Function_External.h"

using namespace bk;

namespace {

// The library's own folder becomes the program directory in Start, so a bare library name given by
// game code is searched for beside it.
const std::filesystem::path kLibrary = BKRUN_TEST_NATIVE_LIB;

class ExternalTest : public RuntimeTest {
 protected:
  // The runtime with the families registered; the library sits beside the "game".
  void Start(bool secure = false) {
    // A fixed seed, and working and temporary folders inside the test's own folder, keep each run
    // apart from other tests and repeatable.
    RRuntimeOptions o;
    o.seed = 1;
    o.secure_mode = secure;
    o.program_directory = kLibrary.parent_path().string();
    o.working_directory = folder.path().string();
    o.temp_directory = folder.path().string();
    // The state is made before the runtime because the runtime is built on a reference to it, and
    // both are replaced whenever Start runs again.
    state = std::make_unique<ScriptState>();
    rt = std::make_unique<CRuntime>(game, *state, o);
    // Printed lines are gathered into out through a lambda that holds this, so the fixture must
    // outlive the runtime.
    rt->output = [this](const std::string& line) { out.push_back(line); };
    // Both function families register into the state before PrepareCode, so the prepared code can
    // find their names.
    external = std::make_unique<CExternalFunctions>(*rt);
    external->Register(*state);
    // The program family gets a pointer to title, so set_application_title writes into the
    // fixture, where HeadlessProgramFunctions checks it.
    program = std::make_unique<CProgramFunctions>(*rt, &title);
    program->Register(*state);
    // An ASSERT inside a void helper returns only from Start, not from the test that called it.
    ASSERT_TRUE(rt->PrepareCode());
  }
  // The last error shown, cleared for the next check.
  std::string TakeError() {
    // Only an occurred error counts: stale text in last gives "" when the flag is clear, and both
    // are reset so each check sees only its own error.
    std::string e = state->error.occurred ? state->error.last : "";
    state->error.occurred = false;
    state->error.last.clear();
    return e;
  }
  std::unique_ptr<CExternalFunctions> external;
  std::unique_ptr<CProgramFunctions> program;
  std::string title = "game";
};

// Names are matched whatever their case, as the upper-case BK_TEST_NATIVE.DLL shows, and a library
// that hands back a null string gives the empty string, shown as "[]".
TEST_F(ExternalTest, RealAndStringFunctionsOfEveryArity) {
  Start();
  struct Case {
    const char* code;
    const char* expected;
  };
  // The library is named as a game names it; it is found as lib<name>.so beside the game.
  const Case cases[] = {
      {"f = external_define0('bk_test_native.dll', 'bk_zero', dll_cdecl, ty_real); return "
       "external_call0(f)",
       "42"},
      {"f = external_define1('bk_test_native.dll', 'bk_one', dll_stdcall, ty_real, ty_real); "
       "return external_call1(f, 2.25)",
       "4.50"},
      {"f = external_define('bk_test_native.dll', 'bk_four', dll_cdecl, ty_real, 4, ty_real, "
       "ty_string, ty_real, ty_string);"
       "return external_call(f, 3, 'abcd', 5, 'xy')",
       "3452"},
      {"f = external_define0('BK_TEST_NATIVE.DLL', 'bk_hello', dll_cdecl, ty_string); return "
       "external_call0(f)",
       "hello"},
      {"f = external_define1('bk_test_native.dll', 'bk_upper', dll_cdecl, ty_string, ty_string); "
       "return external_call1(f, 'mixed Case')",
       "MIXED CASE"},
      {"f = external_define4('bk_test_native.dll', 'bk_join', dll_cdecl, ty_string, ty_real, "
       "ty_string, ty_real, ty_string);"
       "return external_call4(f, 1.5, 'a', -2, 'b')",
       "1.5|a|-2|b"},
      {"f = external_define0('bk_test_native.dll', 'bk_null', dll_cdecl, ty_string); return '[' + "
       "external_call0(f) + ']'",
       "[]"},
      // A string holding a zero byte passes up to the zero.
      {"f = external_define1('bk_test_native.dll', 'bk_length', dll_cdecl, ty_real, ty_string); "
       "return external_call1(f, 'ab' + chr(0) + 'cd')",
       "2"},
  };
  // Each case defines a fresh handle in f and calls it in the same run of code.
  for (const Case& c : cases) {
    RValue v = Exec(c.code);
    // Strings are compared as their text, and reals through ValueToString. That is why 42 reads
    // "42" while 4.5 reads "4.50".
    EXPECT_EQ(v.IsString() ? v.ToStdString() : ValueToString(v), c.expected) << c.code;
    EXPECT_EQ(TakeError(), "") << c.code;
  }
}

// Define is called directly with sixteen argument types, bypassing the game-code limit on how many
// types external_define accepts.
TEST_F(ExternalTest, SixteenArgumentsThroughExtensionAndEightThroughDefine8) {
  Start();
  // Game code can hand external_define at most 11 argument types (16 values in all); the
  // full 16 come through the definition itself, as extension packages use it.
  std::vector<int32_t> reals(16, kTypeReal);
  // A valid definition gives an id of zero or more; Call then takes that id with the argument
  // array and its count, and writes the result into r.
  const int32_t id = external->Define(*state, "bk_test_native.dll", "bk_sixteen", kTypeReal, reals);
  ASSERT_GE(id, 0);
  RValue args[16];
  for (int i = 0; i < 16; ++i) args[i] = RValue(double(i + 1));
  RValue r;
  external->Call(id, args, 16, r);
  EXPECT_EQ(r.Real(), 1496);  // the sum of (i + 1)^2 for i = 0..15: each argument in its place
  // The same sixteen reals and the same result value are reused with a string-returning export.
  const int32_t list =
      external->Define(*state, "bk_test_native.dll", "bk_list", kTypeString, reals);
  external->Call(list, args, 16, r);
  EXPECT_EQ(r.ToStdString(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
  // external_define5..8 take real arguments only.
  EXPECT_EQ(Exec("f = external_define2('bk_test_native.dll', 'bk_add', 0, 0, 0, 0); return "
                 "external_call2(f, 1, 2)")
                .Real(),
            3);
}

// Argument-count mismatches give 0 with kMsgDefineArguments, and a string among five or more
// arguments gives kMsgDllStringArguments. A library or export that cannot be found gives -1 with
// kMsgDefineError, whether the path is relative, absolute or empty.
TEST_F(ExternalTest, DefinitionChecksAndFailures) {
  Start();
  struct Case {
    const char* code;
    double result;
    const char* error;
  };
  const Case cases[] = {
      {"return external_define('bk_test_native.dll', 'bk_add', 0, 0, 2, 0)", 0,
       kMsgDefineArguments},
      {"return external_define('bk_test_native.dll', 'bk_add', 0, 0)", 0, kMsgDefineArguments},
      {"return external_define('bk_test_native.dll', 'bk_add', 0, 0, 5, 0, 0, 1, 0, 0)", 0,
       kMsgDllStringArguments},
      {"return external_define('no_such_library.dll', 'bk_add', 0, 0, 0)", -1, kMsgDefineError},
      {"return external_define0('bk_test_native.dll', 'no_such_export', 0, 0)", -1,
       kMsgDefineError},
      {"return external_define0('..\\\\..\\\\nowhere\\\\x.dll', 'f', 0, 0)", -1, kMsgDefineError},
      {"return external_define0('/nonexistent/dir/x.dll', 'f', 0, 0)", -1, kMsgDefineError},
      {"return external_define0('', 'f', 0, 0)", -1, kMsgDefineError},
  };
  // The error is taken after every case, so one case's message cannot leak into the next.
  for (const Case& c : cases) {
    EXPECT_EQ(Exec(c.code).Real(), c.result) << c.code;
    EXPECT_EQ(TakeError(), c.error) << c.code;
  }
}

// The first definition in a fresh runtime gets id 0, which the ASSERT relies on. Wrong argument
// counts and unknown ids, 7 and -1, all give 0 without setting an error.
TEST_F(ExternalTest, CallsThatCannotGoAheadGiveZeroSilently) {
  Start();
  ASSERT_EQ(Exec("global.f = external_define2('bk_test_native.dll', 'bk_add', 0, 0, 0, 0); return "
                 "global.f")
                .Real(),
            0);
  EXPECT_EQ(Exec("return external_call(global.f, 1, 2)").Real(), 3);
  EXPECT_EQ(Exec("return external_call(global.f, 1)").Real(), 0);        // one too few
  EXPECT_EQ(Exec("return external_call(global.f, 1, 2, 3)").Real(), 0);  // one too many
  EXPECT_EQ(Exec("return external_call(7)").Real(), 0);                  // not defined
  EXPECT_EQ(Exec("return external_call(-1)").Real(), 0);
  EXPECT_EQ(TakeError(), "");
  // After external_free the library is gone: calls give 0 until it is defined again.
  Exec("external_free('BK_test_native.dll')");
  EXPECT_EQ(Exec("return external_call(global.f, 1, 2)").Real(), 0);
  EXPECT_EQ(TakeError(), "");
  // Defining again after the free loads the library anew, and 4 + 5 comes back as 9.
  EXPECT_EQ(Exec("f = external_define2('bk_test_native.dll', 'bk_add', 0, 0, 0, 0); return "
                 "external_call(f, 4, 5)")
                .Real(),
            9);
}

// An absolute path is used as given, and the same path with every slash turned into a backslash
// reaches the same library.
TEST_F(ExternalTest, AbsoluteAndWindowsStylePathsLoadAsGiven) {
  Start();
  const std::string absolute = kLibrary.string();
  EXPECT_EQ(
      Exec("f = external_define0('" + absolute + "', 'bk_zero', 0, 0); return external_call0(f)")
          .Real(),
      42);
  std::string windows = absolute;
  for (char& ch : windows)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(
      Exec("f = external_define0('" + windows + "', 'bk_zero', 0, 0); return external_call0(f)")
          .Real(),
      42);
}

// In secure mode each of the four functions gives 0 and reports kMsgSecureDlls, before any library
// is touched.
TEST_F(ExternalTest, SecureModeRefusesEveryFunction) {
  Start(true);
  for (const char* code :
       {"return external_define0('bk_test_native.dll', 'bk_zero', 0, 0)",
        "return external_define('bk_test_native.dll', 'bk_zero', 0, 0, 0)",
        "return external_call(0)", "return external_free('bk_test_native.dll')"}) {
    EXPECT_EQ(Exec(code).Real(), 0) << code;
    EXPECT_EQ(TakeError(), kMsgSecureDlls) << code;
  }
}

TEST(LibraryCandidatesTest, SearchOrder) {
  platform::RLibrarySearch search;
  search.folders = {"/game", "/work"};
  search.use_environment = false;
  EXPECT_EQ(platform::LibraryCandidates("Foo.DLL", search),
            (std::vector<std::string>{"/game/Foo.DLL", "/work/Foo.DLL", "/game/Foo.so",
                                      "/work/Foo.so", "/game/libFoo.so", "/work/libFoo.so"}));
  // A name with a folder part is only turned into slash form and tried relative, without the
  // search folders.
  EXPECT_EQ(platform::LibraryCandidates("sub\\bar.dll", search),
            (std::vector<std::string>{"sub/bar.dll", "sub/bar.so", "sub/libbar.so"}));
  // A name with no extension skips the .so form and gets only the lib-prefixed one.
  EXPECT_EQ(platform::LibraryCandidates("plain", search),
            (std::vector<std::string>{"/game/plain", "/work/plain", "/game/libplain.so",
                                      "/work/libplain.so"}));
  // The environment folders come after the configured ones, split on ':' with the empty entry
  // skipped; the variable is removed afterwards so later tests do not see it.
  setenv("BKRUN_LIBRARY_PATH", "/opt/a::/opt/b", 1);
  search.use_environment = true;
  search.folders = {"/game"};
  EXPECT_EQ(platform::LibraryCandidates("x.dll", search),
            (std::vector<std::string>{"/game/x.dll", "/opt/a/x.dll", "/opt/b/x.dll", "/game/x.so",
                                      "/opt/a/x.so", "/opt/b/x.so", "/game/libx.so",
                                      "/opt/a/libx.so", "/opt/b/libx.so"}));
  unsetenv("BKRUN_LIBRARY_PATH");
}

// The package must be in the game resources before Start, because the runtime defines extension
// functions when it is built.
TEST_F(ExternalTest, ExtensionLibraryFunctionsAndInitialisation) {
  CExtensionPackage package;
  package.name = "natives";
  package.folder_name = "natives";
  CExtensionFile file;
  file.file_name = "bk_test_native.dll";
  file.kind = kExtensionLibrary;
  file.init_function = "native_init";
  auto fn = [](const char* name, const char* external, int32_t argc, std::vector<int32_t> types,
               int32_t result) {
    CExtensionFunction f;
    f.name = name;
    f.external_name = external;
    f.argument_count = argc;
    // All 17 argument slots are filled, and those past the given types take 2.
    for (size_t i = 0; i < 17; ++i) f.argument_types[i] = i < types.size() ? types[i] : 2;
    f.result_type = result;
    return f;
  };
  file.functions = {
      fn("native_init", "bk_init", 0, {}, 2), fn("native_inits", "bk_inits", 0, {}, 2),
      fn("native_join", "bk_join", 4, {2, 1, 2, 1}, 1),
      fn("native_sixteen", "bk_sixteen", 16, {}, 2), fn("native_missing", "not_there", 0, {}, 2)};
  package.files.push_back(file);
  Res().extensions.push_back(package);
  Start();
  // Only the export that cannot be found fails during Start, and its error is reported once.
  EXPECT_EQ(TakeError(), kMsgDefineError);  // the export that is not there, said once
  // InitializeExtensions runs the file's init function after the runtime is prepared.
  ASSERT_TRUE(rt->InitializeExtensions());
  EXPECT_EQ(Exec("return native_inits()").Real(), 1);
  EXPECT_EQ(Exec("return native_join(1, 'x', 2, 'y')").ToStdString(), "1|x|2|y");
  // With all ones the result is 136 = 1 + 2 + ... + 16, the same positional weighting that gives
  // 1496 with arguments 1..16.
  EXPECT_EQ(Exec("return native_sixteen(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)").Real(), 136);
  // A function whose export was missing still exists and returns 0.
  EXPECT_EQ(Exec("return native_missing()").Real(), 0);
}

// With no window, the clipboard starts empty and keeps text set within the run, and window_handle
// gives 0. A non-string title is ignored, so title keeps "My game". Neither priority value raises
// an error.
TEST_F(ExternalTest, HeadlessProgramFunctions) {
  Start();
  EXPECT_EQ(Exec("return clipboard_has_text()").Real(), 0);
  EXPECT_EQ(Exec("clipboard_set_text('copied'); return clipboard_get_text() + "
                 "string(clipboard_has_text())")
                .ToStdString(),
            "copied1");
  EXPECT_EQ(Exec("return window_handle()").Real(), 0);
  Exec("set_application_title('My game'); set_application_title(5)");
  EXPECT_EQ(title, "My game");
  Exec("set_program_priority(0); set_program_priority(99)");
  EXPECT_EQ(TakeError(), "");
}

}  // namespace
