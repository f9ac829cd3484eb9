// The built-in variable table: order, index rules, read-only entries, rounding setters, the
// room speed refusal; and the built-in constants.
#include "Runtime_Fixture.h"
#include "script/Constant_BuiltIn.h"
#include "script/Variable_Main.h"

namespace bk {
namespace {

class BuiltinTest : public RuntimeTest {
 protected:
  // Places one instance of a at (3, 4) in room 0 and starts the game. Every Eval then runs with
  // that instance as self.
  void SetUp() override {
    const int32_t a = AddObject("a");
    Place(0, a, 3, 4, 100001);
    Make().StartGame();
    self = rt->Room()->InstanceAt(0);
  }
  std::string Eval(const std::string& code) { return ValueText(Exec(code, self)); }
  // Shows strings unchanged. Reals go through std::to_string's six decimals cut to 8 characters,
  // so 7 shows as "7.000000", 65 as "65.00000" and 800 as "800.0000".
  static std::string ValueText(const RValue& v) {
    return v.IsString() ? v.ToStdString() : std::to_string(v.Real()).substr(0, 8);
  }
  CInstance* self = nullptr;
};

TEST_F(BuiltinTest, TableOrderInstanceVariablesThenGlobals) {
  // x has index 0. argument_relative directly follows timeline_loop, argument0 directly follows
  // argument, and brovik_version is the last entry, still below kMaxBuiltinVariables.
  EXPECT_EQ(FindBuiltinVariable(*state, "x"), 0);
  EXPECT_EQ(FindBuiltinVariable(*state, "timeline_loop") + 1,
            FindBuiltinVariable(*state, "argument_relative"));
  EXPECT_EQ(FindBuiltinVariable(*state, "argument0"), FindBuiltinVariable(*state, "argument") + 1);
  EXPECT_LT(FindBuiltinVariable(*state, "brovik_version"), kMaxBuiltinVariables);
  EXPECT_EQ(FindBuiltinVariable(*state, "brovik_version") + 1, int32_t(state->builtin_vars.size()));
}

TEST_F(BuiltinTest, IndexRulesReadOnlyAndRoundingSetters) {
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"view_xview[0] = 7; return view_xview[9]", "7.000000"},
      {"alarm[12] = 5; return alarm[0]", "5.000000"},
      {"alarm[1] = 2.5; return alarm[1]", "2.000000"},
      {"argument0 = 'a0'; return argument[20]", "a0"},
      {"return x[3] + y", "7.000000"},
      {"id = 5", "ERROR: "},
      {"instance_count = 5", "ERROR: "},
      {"image_single = 2; return string(image_index) + ' ' + string(image_speed) + ' ' + "
       "string(image_single)",
       "2 0 2"},
      {"image_single = -1; return image_speed", "1.000000"},
      {"solid = 0.6; visible = 0.4; return solid * 10 + visible", "10.00000"},
      {"path_position = 3; return path_position", "1.000000"},
      {"hspeed = 3; vspeed = -4; return speed", "5.000000"},
      {"room_speed = 0.6; return room_speed", "1.000000"},
      {"room_speed = 0.4; return room_speed", "1.000000"},
      {"return string(instance_id[0]) + ' ' + string(instance_id[1])", "100001 -4"},
      {"x = 'text'; return x", "0.000000"},
      {"score = 2.5; return score", "2.000000"},
      {"return brovik_version", "800.0000"},
  };
  for (const auto& c : cases) {
    std::string got = Eval(c.code);
    // The message after "ERROR: " varies, so only those first 7 characters are compared.
    if (std::string(c.result) == "ERROR: ") got = got.substr(0, 7);
    EXPECT_EQ(got, c.result) << c.code;
  }
  // The later cases raise no error, so the last error is still the one from the refused room
  // speed.
  EXPECT_EQ(state->error.last, "Trying to set the room speed to a value <= 0.");
}

TEST_F(BuiltinTest, InputVariablesIgnoreWritesOutsideTheirRanges) {
  // Each variable first takes a valid value, then a write outside its range is ignored.
  struct Case {
    const char* name;
    const char* valid;
    const char* outside;
    const char* result;
  } cases[] = {
      {"keyboard_key", "65", "256", "65.00000"},
      {"keyboard_key", "65", "-1", "65.00000"},
      {"keyboard_key", "65", "0", "0.000000"},
      {"keyboard_lastkey", "255.4", "300", "255.0000"},
      {"keyboard_lastkey", "40", "-0.6", "40.00000"},
      {"mouse_button", "2", "4", "2.000000"},
      {"mouse_button", "3", "0", "0.000000"},
      {"mouse_lastbutton", "1", "-1", "1.000000"},
      {"mouse_lastbutton", "1", "3", "3.000000"},
  };
  for (const auto& c : cases) {
    const std::string code = std::string(c.name) + " = " + c.valid + "; " + c.name + " = " +
                             c.outside + "; return " + c.name;
    EXPECT_EQ(Eval(code), c.result) << code;
  }
  // The two keyboard string variables take string values, and the two are joined as text.
  EXPECT_EQ(Eval("keyboard_lastchar = 'q'; keyboard_string = 'typed'; "
                 "return keyboard_lastchar + keyboard_string"),
            "qtyped");
}

TEST_F(BuiltinTest, ConstantsTable) {
  // The table holds 289 constants. Each case below is looked up by evaluating its name as script
  // code.
  EXPECT_EQ(BuiltinConstantCount(), 289);
  struct Case {
    const char* name;
    double value;
  } cases[] = {{"cr_arrrow", -2},     {"cr_size_all", -22}, {"vk_f12", 123},
               {"c_orange", 4235519}, {"ev_user15", 25},    {"ev_joystick2_button8", 43},
               {"local", -7},         {"ef_snow", 11},      {"bm_src_alpha_sat", 11},
               {"vk_numpad9", 105}};
  for (const auto& c : cases)
    EXPECT_EQ(Exec(std::string("return ") + c.name).Real(), c.value) << c.name;
}

}  // namespace
}  // namespace bk
