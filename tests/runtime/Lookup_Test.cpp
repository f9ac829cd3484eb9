// Name lookup while a game is prepared and run: scripts are callable by name from every
// code unit whatever the order in which the units compile (recursion, calls to scripts
// later in the table), and the order in which resource names hide each other.
#include <utility>

#include "resources/Extension_Class.h"
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class LookupTest : public RuntimeTest {
 protected:
  void AddScript(const std::string& name, const std::string& text) {
    CScript s;
    s.source = text;
    Res().scripts.Add(name, s);
  }
  // Starts over with an empty game (the runtime refers to the game it was made with).
  void Reset() {
    rt.reset();
    game = MinimalGame();
    game.settings.DisplayErrors = false;
    out.clear();
  }
};

TEST_F(LookupTest, ScriptsCallThemselvesAndScriptsAfterThem) {
  using Scripts = std::vector<std::pair<const char*, const char*>>;
  const char* even = "if (argument0 == 0) return 1; return is_odd(argument0 - 1);";
  const char* odd = "if (argument0 == 0) return 0; return is_even(argument0 - 1);";
  struct Case {
    const char* what;
    Scripts scripts;
    const char* program;
    double expected;
  } cases[] = {
      {"factorial",
       {{"fact", "if (argument0 <= 1) return 1; return argument0 * fact(argument0 - 1);"}},
       "return fact(10);",
       3628800},
      {"fibonacci",
       {{"fib",
         "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);"}},
       "return fib(15);",
       610},
      {"tree walk",
       {{"tree_sum",
         "if (argument0 > 31) return 0;"
         "return argument0 + tree_sum(2 * argument0) + tree_sum(2 * argument0 + 1);"}},
       "return tree_sum(1);",
       496},
      {"mutual, even first",
       {{"is_even", even}, {"is_odd", odd}},
       "return is_even(10) * 10 + is_odd(7);",
       11},
      {"mutual, odd first",
       {{"is_odd", odd}, {"is_even", even}},
       "return is_even(10) * 10 + is_odd(7);",
       11},
      {"a chain down the table",
       {{"first", "return second(argument0) + 1;"},
        {"second", "return third(argument0) * 2;"},
        {"third", "return argument0 - 3;"}},
       "return first(10);",
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Res().scripts.AddEmpty();  // a gap in the table changes nothing
    for (const auto& [name, text] : c.scripts) AddScript(name, text);
    Make();
    const RValue r = Exec(c.program);
    EXPECT_EQ(r.ToStdString(), "");  // the error text, if any
    EXPECT_EQ(r.Real(), c.expected);
  }
}

TEST_F(LookupTest, EveryCodeUnitCallsAScriptLaterInTheTable) {
  // Each unit calls `say`, the last script, directly or through an earlier script.
  AddScript("via", "return say(argument0);");
  AddScript("ready", "return argument0 >= 2;");
  AddScript("say", "show_debug_message(argument0); return 1;");

  CExtensionPackage package;
  package.name = "pack";
  CExtensionFile file;
  file.kind = kExtensionScript;
  CExtensionFunction function;
  function.name = function.external_name = "ext_say";
  function.argument_count = 1;
  file.functions.push_back(function);
  AssignScriptFileCode(file, "#define ext_say\nreturn say('extension ' + argument0);\n");
  package.files.push_back(file);
  Res().extensions.push_back(package);

  CTrigger trigger;
  trigger.name = "ready";
  trigger.condition = "ready(x)";
  Res().triggers.push_back(trigger);

  CTimeLine timeline;
  RMoment moment;
  moment.event.actions.push_back(CAction::CodeAction("via('time line')"));
  timeline.moments.push_back(std::move(moment));
  Res().timelines.Add("tl", std::move(timeline));

  const int32_t a = AddObject("a");
  AddCode(a, kEvCreate, 0,
          "say('object action'); ext_say('call'); timeline_index = tl; timeline_running = true");
  AddCode(a, kEvTrigger, 0, "say('trigger at ' + string(x))");
  AddCode(a, kEvStep, kStepEnd, "x += 1");
  Room(0).creation_code = "via('room creation')";
  Place(0, a, 0, 0, 100001, "say('instance creation')");
  EXPECT_EQ(Play(3), 0);
  EXPECT_EQ(Output(", "),
            "instance creation, object action, extension call, room creation, time line, "
            "trigger at 2");
  EXPECT_EQ(Exec("return via('run time');").Real(), 1);
  EXPECT_EQ(out.back(), "run time");
}

TEST_F(LookupTest, ResourceNamesHideEachOtherInTheirOrder) {
  // Slots: object "shared" 1; sprite "shared" 0; sprite "sprite_only" 2 and again 3;
  // script "spr_or_script" 1 and sprite "spr_or_script" 1; room "late" 1 and trigger
  // constant "late" 0; trigger constant "trig" 1.
  AddObject("first");
  AddObject("shared");
  Res().sprites.Add("shared");
  Res().sprites.Add("spr_or_script");
  Res().sprites.Add("sprite_only");
  Res().sprites.Add("sprite_only");
  AddScript("abs", "return 'script';");
  AddScript("spr_or_script", "return 0;");
  AddRoom("late");
  CTrigger t;
  t.name = "t0";
  t.constant_name = "late";
  Res().triggers.push_back(t);
  t.name = "t1";
  t.constant_name = "trig";
  Res().triggers.push_back(t);
  Make();
  struct Case {
    const char* expression;
    double expected;
  } cases[] = {
      {"shared", 1},         // objects before sprites
      {"spr_or_script", 1},  // sprites before scripts
      {"sprite_only", 2},    // the lowest index within a table
      {"late", 1},           // rooms before trigger constants
      {"trig", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Exec(std::string("return ") + c.expression + ";").Real(), c.expected);
  }
  // A script hides a built-in function.
  EXPECT_EQ(Exec("return abs(-3);").ToStdString(), "script");
}

}  // namespace
}  // namespace bk
