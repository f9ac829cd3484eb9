// The input of a running game: the state the language reads (keys, buttons, typed text, the
// mouse and the joysticks), the input script that drives headless runs, and the recording
// that windowed runs write in the same form so a session replays headless.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bk {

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

// The lines of an input script in their order, and how far they have been applied.
class CInputScript {
 public:
  CInputScript() = default;
  explicit CInputScript(std::vector<RInputEvent> events) : events_(std::move(events)) {}
  // The next line due before step `step`, taken; null when none is due.
  const RInputEvent* TakeDue(int64_t step) {
    return next_ < events_.size() && events_[next_].step <= step ? &events_[next_++] : nullptr;
  }
  // The next line whatever its step, taken; null at the end of the script.
  const RInputEvent* TakeNext() { return next_ < events_.size() ? &events_[next_++] : nullptr; }
  bool Left() const { return next_ < events_.size(); }

 private:
  std::vector<RInputEvent> events_;
  size_t next_ = 0;
};

// The recording of a windowed run: every input event with the step it came before, written
// as an input script when the game ends. Nothing is kept without a path.
class CInputRecorder {
 public:
  std::string path;
  void Record(const RInputEvent& event, int64_t step);
  // Writes the recording to `path`; false when it cannot be written.
  bool Save() const;

 private:
  std::string text_;
};

struct RRunInput {
  RInputState state;
  CInputScript script;
  CInputRecorder recorder;
  std::array<RInputState::Joystick, 2> polled_joysticks{};  // the window's, as last read
};

}  // namespace bk
