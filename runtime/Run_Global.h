// Game-wide run-time state: the pending room change, the event being performed, score,
// lives, health and the caption, the input state, and the scripted input of headless runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bk {

// pending_room codes besides a room index.
enum : int32_t {
  kPendingNone = -1,
  kPendingEnd = -100,
  kPendingRestart = -200,
  kPendingLoad = -300,
  kPendingErrorEnd = -400,
};

// Event types and the other-event numbers the runtime performs itself.
enum : int32_t {
  kEvCreate = 0,
  kEvDestroy = 1,
  kEvAlarm = 2,
  kEvStep = 3,
  kEvCollision = 4,
  kEvKeyboard = 5,
  kEvMouse = 6,
  kEvOther = 7,
  kEvDraw = 8,
  kEvKeyPress = 9,
  kEvKeyRelease = 10,
  kEvTrigger = 11,
  kEvTimeLine = 100000,
};
enum : int32_t { kStepNormal = 0, kStepBegin = 1, kStepEnd = 2 };
enum : int32_t {
  kOtherOutside = 0,
  kOtherBoundary = 1,
  kOtherGameStart = 2,
  kOtherGameEnd = 3,
  kOtherRoomStart = 4,
  kOtherRoomEnd = 5,
  kOtherNoMoreLives = 6,
  kOtherAnimationEnd = 7,
  kOtherEndOfPath = 8,
  kOtherNoMoreHealth = 9,
  kOtherUser0 = 10,
  kOtherCloseButton = 30,
  kOtherOutsideView0 = 40,
  kOtherBoundaryView0 = 50,
};

struct RInputState {
  std::array<bool, 256> key_held{}, key_pressed{}, key_released{};
  int32_t keyboard_key = 0;
  int32_t keyboard_lastkey = 0;
  std::string keyboard_lastchar;
  std::string keyboard_string;
  std::array<uint8_t, 256> key_map{};
  std::array<bool, 4> mouse_held{}, mouse_pressed{}, mouse_released{};
  int32_t mouse_button = 0, mouse_lastbutton = 0;
  bool wheel_up = false, wheel_down = false;
  // Window client coordinates of the mouse; the room position is computed from them.
  int32_t client_x = 0, client_y = 0;
  double mouse_x = 0, mouse_y = 0, previous_mouse_x = 0, previous_mouse_y = 0;
  // Joysticks 1 and 2 from the input script (axes 0..65535, button bits).
  struct Joystick {
    bool exists = false;
    int32_t x = 32767, y = 32767;
    uint32_t buttons = 0;
  };
  std::array<Joystick, 2> joysticks;

  RInputState() { ResetKeyMap(); }
  void ResetKeyMap() {
    for (int i = 0; i < 256; ++i) key_map[size_t(i)] = uint8_t(i);
  }
  // io_clear: every key, button and typed-text state.
  void Clear();
  void ClearStepFlags();
};

// One line of an input script: applied just before its step.
struct RInputEvent {
  int64_t step = 0;
  enum Kind {
    kKeyDown,
    kKeyUp,
    kChar,
    kMouseMove,
    kMouseDown,
    kMouseUp,
    kWheelUp,
    kWheelDown,
    kJoy,
    kAnswer,
    kClose
  } kind = kKeyDown;
  int32_t a = 0, b = 0, c = 0, d = 0;
  std::string text;
};

RInputEvent Ev(RInputEvent::Kind kind, int32_t a = 0, int32_t b = 0);
// Parses an input script; false with `error` naming the line when a line is bad.
bool ParseInputScript(const std::string& text, std::vector<RInputEvent>& out, std::string& error);
// The line of an input script for one event (without the line break).
std::string FormatInputEvent(const RInputEvent& event);

struct RRunGlobals {
  int32_t room = -1;
  int32_t pending_room = kPendingNone;
  int32_t event_type = -1, event_number = 0, event_object = -1, event_action = 0;
  int32_t fps = 0;
  int32_t cursor_image = 0;
  int32_t cursor_sprite = -1;
  int32_t score = 0;
  int32_t lives = -1;
  double health = 100;
  bool show_score = true, show_lives = false, show_health = false;
  bool score_shown_explicitly = false;
  std::string caption_score = "Score: ", caption_lives = "Lives: ", caption_health = "Health: ";
  bool automatic_draw = true;
  int32_t transition_kind = 0, transition_steps = 80;
  bool argument_relative = false;
  int32_t last_instance_id = 100000;
  int32_t view_current = 0;
  std::string load_file_name;
};

}  // namespace bk
