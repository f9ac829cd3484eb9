// Input delivery: events of the video system reach the attached handlers as Windows
// virtual-key codes, 8-bit characters, mouse buttons 1..3, wheel steps, close and focus.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform_Window.h"

namespace bk {
namespace {

// The fixture opens a headless window and attaches handlers that each log their event as a line of
// text, so a test compares the whole sequence in order.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    RPlatformOptions options;
    options.headless = true;
    std::string error;
    window_ = create_window(options, error);
    // Without a video system the tests skip instead of failing.
    if (!window_) GTEST_SKIP() << "no window in this environment: " << error;
    RInputHandlers h;
    h.key_down = [this](int vk) { log_.push_back("down " + std::to_string(vk)); };
    h.key_up = [this](int vk) { log_.push_back("up " + std::to_string(vk)); };
    h.character = [this](uint8_t c) { log_.push_back("char " + std::to_string(c)); };
    h.mouse_down = [this](int b) { log_.push_back("press " + std::to_string(b)); };
    h.mouse_up = [this](int b) { log_.push_back("release " + std::to_string(b)); };
    h.wheel = [this](int s) { log_.push_back("wheel " + std::to_string(s)); };
    h.mouse_move = [this](int x, int y) {
      log_.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    h.close = [this] { log_.push_back("close"); };
    window_->set_input_handlers(h);
    window_->pump_events();  // whatever the window's creation queued
    // Clearing after the first pump leaves only the events a test pushes itself.
    log_.clear();
  }

  void push(SDL_Event e) { SDL_PushEvent(&e); }
  // Only the scancode is filled in, so the virtual key comes from it alone; A gives 65.
  void key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    push(e);
  }

  std::unique_ptr<IWindow> window_;
  std::vector<std::string> log_;
};

TEST_F(Input, EventsReachTheHandlersInOrder) {
  key(SDL_KEYDOWN, SDL_SCANCODE_A);
  key(SDL_KEYUP, SDL_SCANCODE_A);
  key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE);       // types its control character too
  key(SDL_KEYDOWN, SDL_SCANCODE_NONUSBACKSLASH);  // no virtual key: ignored
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "a\xC3\xA9\xE2\x82\xAC");  // a, é, € (no 8-bit form)
  push(text);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  push(button);
  button.type = SDL_MOUSEBUTTONUP;
  button.button.button = SDL_BUTTON_X1;  // not one of the three: ignored
  push(button);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 12;
  motion.motion.y = 34;
  push(motion);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  push(wheel);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  window_->pump_events();
  // The right button logs as 2, X1 logs nothing, and the text gives 97 and 233 with nothing for
  // the last character.
  const std::vector<std::string> expected{"down 65",  "up 65",    "down 8",  "char 8",
                                          "char 97",  "char 233", "press 2", "move 12,34",
                                          "wheel -2", "close"};
  EXPECT_EQ(log_, expected);
  int x, y;
  // client_mouse reports the position of the last motion event pumped.
  window_->client_mouse(x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
}

TEST_F(Input, JoysticksReportAxesFrom0To65535) {
  // With no device attached, joystick 1 is absent.
  EXPECT_FALSE(window_->joystick(1).exists);
  EXPECT_FALSE(window_->joystick(3).exists);  // only joysticks 1 and 2
  // One virtual device with 2 axes, 4 buttons and 1 hat becomes joystick 1.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  // Axes run from -32768 to 32767 and are shifted by 32768, so -32768 reads 0 and 32767 reads
  // 65535.
  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  SDL_JoystickSetVirtualAxis(stick, 1, 32767);
  // Button index 2 sets bit 1 << 2, so button_bits is 4.
  SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);
  // The hat pressed right reads as pov 9000.
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHT);
  const RJoystickState state = window_->joystick(1);
  EXPECT_TRUE(state.exists);
  EXPECT_EQ(state.axes, 2);
  EXPECT_EQ(state.buttons, 4);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 65535);
  EXPECT_NEAR(state.z, 32767, 1);  // an axis it does not have rests in the middle
  EXPECT_EQ(state.button_bits, 4u);
  EXPECT_EQ(state.pov, 9000);
  // Only one device is attached, so joystick 2 stays absent.
  EXPECT_FALSE(window_->joystick(2).exists);
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  EXPECT_FALSE(window_->joystick(1).exists);  // unplugged
}

}  // namespace
}  // namespace bk
