// keyboard_wait and mouse_wait headless (the input script) and in a window (pumped while
// waiting), keyboard_check_direct beside the key map and io_clear, and the num-lock state.
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class WaitFunctions : public RuntimeTest {
 protected:
  void Start(const std::string& script) {
    std::string error;
    ASSERT_TRUE(ParseInputScript(script, input, error)) << error;
    Make().StartGame();
  }
  double Num(const std::string& code) {
    RValue v = Exec(code);
    EXPECT_FALSE(v.IsString()) << code << ": " << v.ToStdString();
    return v.Real();
  }
};

TEST_F(WaitFunctions, KeyboardWaitTakesTheScriptUpToTheNextKeyPress) {
  Start(
      "3 char hi\n"
      "4 mouse_down 2\n"
      "6 key_down 65\n"
      "9 key_down 66\n");
  rt->KeyDown(70);  // forgotten: the wait starts by clearing the last key
  EXPECT_EQ(Num("keyboard_wait(); return keyboard_lastkey"), 65);
  // What came before the key press in the script has happened, in order; what follows has
  // not.
  EXPECT_EQ(Exec("return keyboard_string").ToStdString(), "hi");
  EXPECT_EQ(Num("return mouse_lastbutton"), 2);
  EXPECT_EQ(Num("return keyboard_check(66)"), 0);
  // The lines taken are not applied again in their own steps; the next one comes in its step.
  for (int step = 1; step <= 8; ++step) rt->RunStep();
  EXPECT_EQ(Num("return keyboard_check(66)"), 0);
  rt->RunStep();
  EXPECT_EQ(Num("return keyboard_check(66)"), 1);
  EXPECT_EQ(Exec("return keyboard_string").ToStdString(), "hi");
  // With the script used up the wait returns at once, with no key.
  EXPECT_EQ(Num("keyboard_wait(); return keyboard_lastkey"), 0);
}

TEST_F(WaitFunctions, MouseWaitTakesTheNextButtonAndReturnsAtOnceAfterOne) {
  Start(
      "2 key_down 65\n"
      "5 mouse_down 3\n"
      "7 mouse_down 1\n");
  EXPECT_EQ(Num("mouse_wait(); return mouse_lastbutton"), 3);
  EXPECT_EQ(Num("return keyboard_lastkey"), 65);
  // The last button is not forgotten, so a second wait does not wait.
  EXPECT_EQ(Num("mouse_wait(); return mouse_lastbutton"), 3);
  EXPECT_EQ(Num("mouse_lastbutton = 0; mouse_wait(); return mouse_lastbutton"), 1);
  EXPECT_EQ(Num("mouse_lastbutton = 0; mouse_wait(); return mouse_lastbutton"), 0);
}

// A window whose input arrives at a given pump, and a clock that counts its sleeps.
class ScriptedWindow : public IGameFrontEnd {
 public:
  void PumpEvents() override {
    ++pumps;
    if (pumps == press_at && press) press();
  }
  int pumps = 0;
  int press_at = 0;
  std::function<void()> press;
};

class CountingClock : public IClock {
 public:
  int64_t time_us() const override { return now; }
  void sleep_us(int64_t n) override {
    now += n;
    ++sleeps;
  }
  int64_t now = 0;
  int sleeps = 0;
};

TEST_F(WaitFunctions, AWindowIsPumpedAndSleptUntilThePress) {
  Start("");
  ScriptedWindow window;
  CountingClock clock;
  rt->SetFrontEnd(&window);
  rt->SetClock(&clock);
  window.press_at = 4;
  window.press = [this] { rt->KeyDown(32); };
  EXPECT_EQ(Num("keyboard_wait(); return keyboard_lastkey"), 32);
  EXPECT_EQ(window.pumps, 4);
  EXPECT_EQ(clock.sleeps, 3);
  EXPECT_EQ(clock.now, 150000);
  window.pumps = 0;
  window.press = [this] { rt->MouseDown(1); };
  EXPECT_EQ(Num("mouse_wait(); return mouse_lastbutton"), 1);
  EXPECT_EQ(window.pumps, 4);
  // io_clear and io_handle pump the window too.
  window.pumps = 0;
  Num("io_handle(); io_clear(); return 0");
  EXPECT_EQ(window.pumps, 2);
  EXPECT_EQ(Num("return mouse_lastbutton + keyboard_lastkey"), 0);
  rt->SetFrontEnd(nullptr);
  rt->SetClock(nullptr);
}

TEST_F(WaitFunctions, DirectKeysIgnoreTheKeyMapAndIoClear) {
  Start("");
  Num("keyboard_set_map(ord('A'), ord('B')); return 0");
  rt->KeyDown('A');
  struct Case {
    const char* code;
    double result;
  } held[] = {
      {"return keyboard_check(ord('B'))", 1},
      {"return keyboard_check_direct(ord('A'))", 1},
      {"return keyboard_check_direct(ord('B'))", 0},
      {"return keyboard_check_direct(300)", 0},
      {"return keyboard_check_direct(-1)", 0},
      {"io_clear(); return keyboard_check(ord('B'))", 0},
      {"return keyboard_check_direct(ord('A'))", 1},
  };
  for (const auto& c : held) EXPECT_EQ(Num(c.code), c.result) << c.code;
  rt->KeyUp('A');
  EXPECT_EQ(Num("return keyboard_check_direct(ord('A'))"), 0);
}

TEST_F(WaitFunctions, NumLockIsAStoredFlagHeadless) {
  Start("");
  EXPECT_EQ(Num("return keyboard_get_numlock()"), 0);
  EXPECT_EQ(Num("keyboard_set_numlock(true); return keyboard_get_numlock()"), 1);
  EXPECT_EQ(Num("keyboard_set_numlock(0.4); return keyboard_get_numlock()"), 0);
}

}  // namespace
}  // namespace bk
