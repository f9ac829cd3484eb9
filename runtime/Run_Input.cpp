// The input state and its handlers, and the input scripts that drive headless runs and
// that windowed runs record.
#include <cstdio>
#include <sstream>

#include "platform/Platform_Window.h"
#include "runtime/Run_Main.h"

namespace bk {

void RInputState::Clear() {
  key_held.fill(false);
  key_pressed.fill(false);
  key_released.fill(false);
  keyboard_key = 0;
  keyboard_lastkey = 0;
  keyboard_lastchar.clear();
  keyboard_string.clear();
  mouse_held.fill(false);
  mouse_pressed.fill(false);
  mouse_released.fill(false);
  mouse_button = 0;
  mouse_lastbutton = 0;
  wheel_up = wheel_down = false;
}

void RInputState::ClearStepFlags() {
  key_pressed.fill(false);
  key_released.fill(false);
  mouse_pressed.fill(false);
  mouse_released.fill(false);
  wheel_up = wheel_down = false;
}

namespace {

struct RActionName {
  const char* name;
  RInputEvent::Kind kind;
  int args;  // numbers that follow; -1 the rest of the line as text
};
constexpr RActionName kActions[] = {
    {"key_down", RInputEvent::kKeyDown, 1},
    {"key_up", RInputEvent::kKeyUp, 1},
    {"char", RInputEvent::kChar, -1},
    {"mouse_move", RInputEvent::kMouseMove, 2},
    {"mouse_down", RInputEvent::kMouseDown, 1},
    {"mouse_up", RInputEvent::kMouseUp, 1},
    {"wheel_up", RInputEvent::kWheelUp, 0},
    {"wheel_down", RInputEvent::kWheelDown, 0},
    {"joy", RInputEvent::kJoy, 4},
    {"answer", RInputEvent::kAnswer, -1},
    {"close", RInputEvent::kClose, 0},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x' &&
        HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
      out += char(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32 || c == '\\' || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace

RInputEvent Ev(RInputEvent::Kind kind, int32_t a, int32_t b) {
  RInputEvent e;
  e.kind = kind;
  e.a = a;
  e.b = b;
  return e;
}

bool ParseInputScript(const std::string& text, std::vector<RInputEvent>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    RInputEvent e;
    std::string action;
    if (!(words >> e.step >> action) || e.step < 1) {
      error = "line " + std::to_string(line_number) + ": expected STEP ACTION";
      return false;
    }
    const RActionName* found = nullptr;
    for (const RActionName& a : kActions)
      if (action == a.name) found = &a;
    if (!found) {
      error = "line " + std::to_string(line_number) + ": unknown action " + action;
      return false;
    }
    e.kind = found->kind;
    if (found->args < 0) {
      std::string rest;
      std::getline(words, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      e.text = Unescape(rest);
    } else {
      int32_t* slots[] = {&e.a, &e.b, &e.c, &e.d};
      for (int i = 0; i < found->args; ++i) {
        long long v = 0;
        if (!(words >> v)) {
          error = "line " + std::to_string(line_number) + ": " + action + " needs " +
                  std::to_string(found->args) + " numbers";
          return false;
        }
        *slots[i] = int32_t(v);
      }
    }
    out.push_back(std::move(e));
  }
  return true;
}

std::string FormatInputEvent(const RInputEvent& e) {
  std::string s = std::to_string(e.step) + " ";
  for (const RActionName& a : kActions) {
    if (a.kind != e.kind) continue;
    s += a.name;
    const int32_t vals[] = {e.a, e.b, e.c, e.d};
    if (a.args < 0) s += " " + Escape(e.text);
    for (int i = 0; i < a.args; ++i) s += " " + std::to_string(vals[i]);
  }
  return s;
}

void CRuntime::ApplyScriptedInput() {
  const int64_t step = step_count + 1;
  while (next_input_ < options.input.size() && options.input[next_input_].step <= step) {
    ApplyInputEvent(options.input[next_input_]);
    ++next_input_;
  }
}

std::optional<std::string> CRuntime::TakeAnswer() {
  if (answers_.empty()) return std::nullopt;
  std::string a = std::move(answers_.front());
  answers_.erase(answers_.begin());
  return a;
}

bool CRuntime::TakeScriptedInput(RInputEvent& e) {
  if (next_input_ >= options.input.size()) return false;
  e = options.input[next_input_++];
  return true;
}

void CRuntime::RecordAnswer(const std::string& answer) {
  if (options.record_path.empty()) return;
  RInputEvent r = Ev(RInputEvent::kAnswer);
  r.text = answer;
  r.step = step_count;
  record_text_ += FormatInputEvent(r) + "\n";
}

namespace {
// How often a waiting window looks at its input.
constexpr int64_t kWaitPollMicroseconds = 50000;
}  // namespace

bool CRuntime::WaitForInput(const std::function<bool()>& done) {
  if (options.headless) {
    while (!done()) {
      if (next_input_ >= options.input.size()) return false;
      ApplyInputEvent(options.input[next_input_]);
      ++next_input_;
    }
    return true;
  }
  front_->PumpEvents();
  while (!done()) {
    clock_->sleep_us(kWaitPollMicroseconds);
    front_->PumpEvents();
  }
  return true;
}

void CRuntime::KeyboardWait() {
  input.keyboard_lastkey = 0;
  WaitForInput([this] { return input.keyboard_lastkey != 0; });
}

void CRuntime::MouseWait() {
  WaitForInput([this] { return input.mouse_lastbutton != 0; });
}

bool CRuntime::KeyDirect(int32_t key) const {
  if (key < 0 || key > 255) return false;
  if (!options.headless) return key_down_now(key);
  return direct_keys_[size_t(key)];
}

bool CRuntime::NumLock() const {
  return options.headless ? num_lock_ : num_lock_on();
}

void CRuntime::SetNumLock(bool on) {
  if (options.headless)
    num_lock_ = on;
  else
    set_num_lock(on);
}

void CRuntime::RecordInput(const RInputEvent& e) {
  if (options.record_path.empty()) return;
  RInputEvent r = e;
  r.step = step_count + 1;
  record_text_ += FormatInputEvent(r) + "\n";
}

void CRuntime::ApplyInputEvent(const RInputEvent& e) {
  switch (e.kind) {
    case RInputEvent::kKeyDown:
      KeyDown(e.a);
      break;
    case RInputEvent::kKeyUp:
      KeyUp(e.a);
      break;
    case RInputEvent::kChar:
      for (char c : e.text) Character(uint8_t(c));
      break;
    case RInputEvent::kMouseMove:
      MouseMove(e.a, e.b);
      break;
    case RInputEvent::kMouseDown:
      MouseDown(e.a);
      break;
    case RInputEvent::kMouseUp:
      MouseUp(e.a);
      break;
    case RInputEvent::kWheelUp:
      Wheel(1);
      break;
    case RInputEvent::kWheelDown:
      Wheel(-1);
      break;
    case RInputEvent::kJoy:
      if (e.a == 1 || e.a == 2) {
        RInputState::Joystick& j = input.joysticks[size_t(e.a - 1)];
        j.exists = true;
        j.x = e.b;
        j.y = e.c;
        j.buttons = uint32_t(e.d);
      }
      break;
    case RInputEvent::kAnswer:
      answers_.push_back(e.text);
      break;
    case RInputEvent::kClose:
      CloseRequest();
      break;
  }
}

void CRuntime::KeyDown(int32_t code) {
  if (code < 0 || code > 255 || information_window_shown || splash_window_shown) return;
  RecordInput(Ev(RInputEvent::kKeyDown, code));
  direct_keys_[size_t(code)] = true;
  code = input.key_map[size_t(code)];
  input.keyboard_lastkey = input.keyboard_key = code;
  if (!input.key_held[size_t(code)]) input.key_pressed[size_t(code)] = true;
  input.key_held[size_t(code)] = true;
}

void CRuntime::KeyUp(int32_t code) {
  if (code < 0 || code > 255) return;
  RecordInput(Ev(RInputEvent::kKeyUp, code));
  direct_keys_[size_t(code)] = false;
  code = input.key_map[size_t(code)];
  if (input.keyboard_key == code) input.keyboard_key = 0;
  input.key_held[size_t(code)] = false;
  input.key_released[size_t(code)] = true;
}

void CRuntime::Character(uint8_t ch) {
  RInputEvent e = Ev(RInputEvent::kChar);
  e.text = std::string(1, char(ch));
  RecordInput(e);
  input.keyboard_lastchar = std::string(1, char(ch));
  std::string& s = input.keyboard_string;
  if (s.size() >= 1025) s.erase(0, s.size() - 1024);
  if (ch == 8) {
    if (!s.empty()) s.pop_back();
  } else if (ch >= 32) {
    s += char(ch);
  }
}

void CRuntime::MouseDown(int32_t button) {
  if (button < 1 || button > 3) return;
  RecordInput(Ev(RInputEvent::kMouseDown, button));
  input.mouse_lastbutton = input.mouse_button = button;
  input.mouse_held[size_t(button)] = true;
  input.mouse_pressed[size_t(button)] = true;
}

void CRuntime::MouseUp(int32_t button) {
  if (button < 1 || button > 3) return;
  RecordInput(Ev(RInputEvent::kMouseUp, button));
  input.mouse_button = 0;
  input.mouse_held[size_t(button)] = false;
  input.mouse_released[size_t(button)] = true;
}

void CRuntime::Wheel(int32_t steps) {
  RecordInput(Ev(steps > 0 ? RInputEvent::kWheelUp : RInputEvent::kWheelDown));
  if (steps > 0)
    input.wheel_up = true;
  else if (steps < 0)
    input.wheel_down = true;
}

void CRuntime::MouseMove(int32_t client_x, int32_t client_y) {
  if (client_x == input.client_x && client_y == input.client_y) return;
  RecordInput(Ev(RInputEvent::kMouseMove, client_x, client_y));
  input.client_x = client_x;
  input.client_y = client_y;
}

void CRuntime::CloseRequest() {
  RecordInput(Ev(RInputEvent::kClose));
  if (game.settings.CloseAsEsc) {
    input.key_held[27] = true;
    input.keyboard_key = input.keyboard_lastkey = 27;
  } else {
    PerformEventAll(kEvOther, kOtherCloseButton);
  }
}

}  // namespace bk
