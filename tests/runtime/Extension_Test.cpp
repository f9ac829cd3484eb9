// Extension packages at run time: constants, script functions split from a script file,
// library functions listed by name, and the initialisation and finalisation calls.
#include "resources/Extension_Class.h"
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

// Builds extension packages into the fixture's game and checks what game code sees of them at run
// time. AddScriptFile makes the package "pack" on its first call and appends a script file whose
// functions all get the given argument count, -1 unless one is passed. AddLibraryFile appends to
// that same package, so it has to come after an AddScriptFile call. Controller places one
// instance, id 100001, in room 0 that runs the given Create code. Each test then plays or prepares
// the game and compares the debug output or the last error text.
class ExtensionTest : public RuntimeTest {
 protected:
  // A package "pack" with one script file whose text is split at its "#define" lines, and
  // one library file with a function `lib_add`.
  CExtensionFile& AddScriptFile(const std::string& text, const std::vector<std::string>& names,
                                int32_t argc = -1) {
    // Only the first call creates the package, so every later file joins package index 0, which
    // the lines below and AddLibraryFile rely on.
    if (Res().extensions.empty()) {
      CExtensionPackage p;
      p.name = "pack";
      p.folder_name = "pack";
      Res().extensions.push_back(p);
    }
    CExtensionFile f;
    f.file_name = "funcs.bks";
    f.kind = kExtensionScript;
    for (const std::string& n : names) {
      CExtensionFunction fn;
      fn.name = n;
      fn.external_name = n;
      fn.argument_count = argc;
      f.functions.push_back(fn);
    }
    AssignScriptFileCode(f, text);
    Res().extensions[0].files.push_back(f);
    // The reference points into the package's file list, so the tests change the returned file
    // before they add another one.
    return Res().extensions[0].files.back();
  }
  // Lists the function by name only, with no external name and no code, and writes to
  // extensions[0] without creating it.
  void AddLibraryFile() {
    CExtensionFile f;
    f.file_name = "lib.dll";
    f.kind = kExtensionLibrary;
    CExtensionFunction fn;
    fn.name = "lib_add";
    fn.argument_count = 2;
    f.functions.push_back(fn);
    Res().extensions[0].files.push_back(f);
  }
  int32_t Controller(const std::string& create) {
    const int32_t o = AddObject("controller");
    AddCode(o, kEvCreate, 0, create);
    Place(0, o, 0, 0, 100001);
    return o;
  }
};

TEST_F(ExtensionTest, ConstantsAndScriptFunctionsAreReachableFromGameCode) {
  CExtensionFile& f = AddScriptFile(
      "#define ext_twice\r\nreturn argument0 * 2 + EXT_BASE;\r\n"
      "#define ext_join\nreturn ext_twice(argument0) + ext_later(argument1);\n",
      {"ext_twice", "ext_join"});
  // The constant's value is an expression that gets evaluated, and EXT_BASE prints as 101.
  f.constants.push_back({"EXT_BASE", "100 + 1"});
  // A function of a later file is callable from an earlier one.
  AddScriptFile("#define ext_later\nreturn argument0 - 1;\n", {"ext_later"});
  AddLibraryFile();
  Controller(
      "show_debug_message(string(EXT_BASE));"
      "show_debug_message(string(ext_twice(4)));"
      "show_debug_message(string(ext_join(1, 10)));"
      "show_debug_message(string(lib_add(1, 2)));"
      "argument0 = 7; ext_twice(1); show_debug_message(string(argument0));");
  EXPECT_EQ(Play(1), 0);
  // Traced: EXT_BASE is 101; ext_twice(4) is 4*2+101 = 109; ext_join(1, 10) is
  // ext_twice(1)+ext_later(10) = 103+9 = 112; lib_add gives 0 here; the caller's argument0 stays 7
  // after it calls an extension function.
  EXPECT_EQ(Output(), "101 109 112 0 7");
}

TEST_F(ExtensionTest, ScriptFunctionsHideNothingAndScriptsHideThem) {
  AddScriptFile("#define shared_name\nreturn \"extension\";\n#define abs\nreturn -5;\n",
                {"shared_name", "abs"});
  CScript s;
  s.source = "return \"script\";";
  Res().scripts.Add("shared_name", std::move(s));
  // abs(3) printing -5 shows that the extension's abs, not the built-in one, is called.
  Controller("show_debug_message(shared_name()); show_debug_message(string(abs(3)));");
  EXPECT_EQ(Play(1), 0);
  // A script hides an extension function; an extension function hides a built-in one.
  EXPECT_EQ(Output(), "script -5");
}

TEST_F(ExtensionTest, ArgumentCountIsChecked) {
  AddScriptFile("#define ext_one\nreturn argument0;\n", {"ext_one"}, 1);
  Controller("ext_one(1, 2);");
  // The runtime is built by hand so that PrepareCode can be checked directly: two arguments go to
  // a function declared with one.
  state = std::make_unique<ScriptState>();
  rt = std::make_unique<CRuntime>(game, *state, RRuntimeOptions{});
  EXPECT_FALSE(rt->PrepareCode());
  EXPECT_NE(state->error.last.find("Wrong number of arguments to function or script."),
            std::string::npos);
}

TEST_F(ExtensionTest, PreparationFailures) {
  struct Case {
    const char* text;
    const char* function;
    const char* constant_name;
    const char* constant_value;
    const char* expected_start;
  } cases[] = {
      {"#define ext_bad\nreturn 1 +;\n", "ext_bad", "OK", "1",
       "COMPILATION ERROR in extension package pack\r"},
      {"#define ext_ok\nreturn 1;\n", "ext_ok", "9lives", "1",
       "Constant name 9lives  is not valid."},
      {"#define ext_ok\nreturn 1;\n", "ext_ok", "EXT_C", "1 +",
       "Value for constant EXT_C  is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_start);
    rt.reset();  // the runtime refers to the game and the language state it was made with
    game = MinimalGame();
    game.settings.DisplayErrors = false;
    CExtensionFile& f = AddScriptFile(c.text, {c.function});
    f.constants.push_back({c.constant_name, c.constant_value});
    state = std::make_unique<ScriptState>();
    rt = std::make_unique<CRuntime>(game, *state, RRuntimeOptions{});
    // Constant messages are plain message boxes, printed headless; compile errors go
    // through the error path.
    std::string shown;
    // Keeps only the last printed line, which is the message box text of a bad constant.
    rt->output = [&shown](const std::string& line) { shown = line; };
    EXPECT_FALSE(rt->PrepareExtensions());
    if (shown.empty()) shown = state->error.last;
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the expected prefix.
    EXPECT_EQ(shown.rfind(c.expected_start, 0), 0u) << shown;
  }
}

TEST_F(ExtensionTest, InitialisationAndFinalisationCalls) {
  CExtensionFile& f = AddScriptFile(
      "#define ext_init\nglobal.started = 1; show_debug_message(\"init\");\n"
      "#define ext_final\nshow_debug_message(\"final\");\n",
      {"ext_init", "ext_final"});
  f.init_function = "ext_init";
  f.final_function = "ext_final";
  Controller("show_debug_message(\"create \" + string(global.started));");
  EXPECT_EQ(Play(2), 0);
  // The init call runs before any Create event and sets global.started, and the final call runs
  // after the game's last output.
  EXPECT_EQ(Output(), "init create 1 final");
}

TEST_F(ExtensionTest, MissingInitialisationFunctionStopsTheGame) {
  CExtensionFile& f = AddScriptFile("#define ext_ok\nreturn 1;\n", {"ext_ok"});
  f.init_function = "ext_missing";
  Controller("show_debug_message(\"create\");");
  // Not even the Create message appears, so the missing init function stops the game before the
  // room starts.
  Play(5);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(state->error.last, "Could not locate initialization function ext_missing");
}

TEST_F(ExtensionTest, SecureModeRefusesTheInitialisationCall) {
  CExtensionFile& f =
      AddScriptFile("#define ext_init\nshow_debug_message(\"init\");\n", {"ext_init"});
  f.init_function = "ext_init";
  Controller("show_debug_message(\"create\");");
  RRuntimeOptions o;
  o.secure_mode = true;
  o.frames = 2;
  state = std::make_unique<ScriptState>();
  rt = std::make_unique<CRuntime>(game, *state, o);
  rt->output = [this](const std::string& line) { out.push_back(line); };
  // Preparing still succeeds; the refusal comes only when RunGame reaches the initialisation call.
  ASSERT_TRUE(rt->PrepareCode());
  rt->RunGame();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(state->error.last, "In secure mode you cannot use extension packages.");
}

}  // namespace
}  // namespace bk
