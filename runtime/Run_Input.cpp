// The input state and its handlers, and the input scripts that drive headless runs and
// that windowed runs record.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/Run_Main.h"

namespace bk {

void RInputState::Clear() {
  // Everything per game is reset; the key map, the mouse client position and the joysticks are
  // left as they are.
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

// Only the one-step flags are cleared; held keys and buttons carry over to the next step.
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
// One table serves both ParseInputScript and FormatInputEvent, so a recorded line reads back as
// the same event. An args value of -1 takes the rest of the line as escaped text.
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
    // Only a backslash, an x and two hex digits form an escape, e.g. digits 4 and 1 give 4*16+1 =
    // 65; any other backslash is copied as is.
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
    // Control bytes, bytes from 127 up and the backslash itself are written as \xHH, so each line
    // stays one printable line and Unescape gives back the exact bytes.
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

// Each line reads STEP ACTION and then that action's numbers or text, e.g. "12 key_down 37" gives
// step 12, kKeyDown, a = 37. Blank lines and lines starting with # are skipped, and the first bad
// line stops parsing with error naming its number.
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
      // Only the single separating space is dropped, so further leading spaces belong to the text.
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

void CInputRecorder::Record(const RInputEvent& e, int64_t step) {
  if (path.empty()) return;
  RInputEvent r = e;
  r.step = step;
  text_ += FormatInputEvent(r) + "\n";
}

bool CInputRecorder::Save() const {
  if (path.empty()) return true;
  std::ofstream out(path, std::ios::binary);
  out << text_;
  return bool(out);
}

void CRuntime::ApplyScriptedInput() {
  while (const RInputEvent* e = input.script.TakeDue(step_count + 1)) ApplyInputEvent(*e);
}

void CRuntime::RecordAnswer(const std::string& answer) {
  RInputEvent r = Ev(RInputEvent::kAnswer);
  r.text = answer;
  // Recorded at step_count, not step_count + 1 like the other events.
  input.recorder.Record(r, step_count);
}

bool CRuntime::WaitForInput(const std::function<bool()>& done) {
  // The lambda applies the next script line whatever its step number, so a headless wait consumes
  // lines early instead of waiting for their steps.
  return front_->WaitForInput(*clock_, done, [this] {
    const RInputEvent* e = input.script.TakeNext();
    if (e) ApplyInputEvent(*e);
    return e != nullptr;
  });
}

void CRuntime::KeyboardWait() {
  // Reset first, so a key pressed before the wait does not end it at once.
  input.state.keyboard_lastkey = 0;
  WaitForInput([this] { return input.state.keyboard_lastkey != 0; });
}

void CRuntime::MouseWait() {
  WaitForInput([this] { return input.state.mouse_lastbutton != 0; });
}

bool CRuntime::KeyDirect(int32_t key) const {
  return front_->KeyDirect(key);
}

bool CRuntime::NumLock() const {
  return front_->NumLock();
}

void CRuntime::SetNumLock(bool on) {
  front_->SetNumLock(on);
}

void CRuntime::RecordInput(const RInputEvent& e) {
  input.recorder.Record(e, step_count + 1);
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
        RInputState::Joystick& j = input.state.joysticks[size_t(e.a - 1)];
        j.exists = true;
        j.x = e.b;
        j.y = e.c;
        j.buttons = uint32_t(e.d);
      }
      break;
    case RInputEvent::kAnswer:
      front_->AddAnswer(e.text);
      break;
    case RInputEvent::kClose:
      CloseRequest();
      break;
  }
}

void CRuntime::KeyDown(int32_t code) {
  // Key presses are dropped while the information or splash window is up; releases are not, so a
  // key held over one is still let go.
  if (code < 0 || code > 255 || information_window_shown || splash_window_shown) return;
  RecordInput(Ev(RInputEvent::kKeyDown, code));
  // The front end gets the raw code; the game's state below uses the code after the key map.
  front_->KeyChanged(code, true);
  code = input.state.key_map[size_t(code)];
  input.state.keyboard_lastkey = input.state.keyboard_key = code;
  // key_pressed is set only on the transition from up, so repeated key_down events for a held key
  // give one press.
  if (!input.state.key_held[size_t(code)]) input.state.key_pressed[size_t(code)] = true;
  input.state.key_held[size_t(code)] = true;
}

void CRuntime::KeyUp(int32_t code) {
  if (code < 0 || code > 255) return;
  RecordInput(Ev(RInputEvent::kKeyUp, code));
  front_->KeyChanged(code, false);
  code = input.state.key_map[size_t(code)];
  if (input.state.keyboard_key == code) input.state.keyboard_key = 0;
  input.state.key_held[size_t(code)] = false;
  input.state.key_released[size_t(code)] = true;
}

void CRuntime::Character(uint8_t ch) {
  RInputEvent e = Ev(RInputEvent::kChar);
  e.text = std::string(1, char(ch));
  RecordInput(e);
  input.state.keyboard_lastchar = std::string(1, char(ch));
  std::string& s = input.state.keyboard_string;
  // keyboard_string is trimmed to its last 1024 bytes before the new character, so it holds at
  // most 1025: 1030 bytes become 1024, then 1025.
  if (s.size() >= 1025) s.erase(0, s.size() - 1024);
  // Byte 8 removes the last character, other control bytes are only kept in keyboard_lastchar, and
  // the rest are appended.
  if (ch == 8) {
    if (!s.empty()) s.pop_back();
  } else if (ch >= 32) {
    s += char(ch);
  }
}

void CRuntime::MouseDown(int32_t button) {
  if (button < 1 || button > 3) return;
  RecordInput(Ev(RInputEvent::kMouseDown, button));
  input.state.mouse_lastbutton = input.state.mouse_button = button;
  input.state.mouse_held[size_t(button)] = true;
  input.state.mouse_pressed[size_t(button)] = true;
}

void CRuntime::MouseUp(int32_t button) {
  if (button < 1 || button > 3) return;
  RecordInput(Ev(RInputEvent::kMouseUp, button));
  // Any release clears mouse_button, even if another button is still held; mouse_lastbutton keeps
  // the last pressed one.
  input.state.mouse_button = 0;
  input.state.mouse_held[size_t(button)] = false;
  input.state.mouse_released[size_t(button)] = true;
}

void CRuntime::Wheel(int32_t steps) {
  RecordInput(Ev(steps > 0 ? RInputEvent::kWheelUp : RInputEvent::kWheelDown));
  if (steps > 0)
    input.state.wheel_up = true;
  else if (steps < 0)
    input.state.wheel_down = true;
}

void CRuntime::MouseMove(int32_t client_x, int32_t client_y) {
  // A move to the same position is neither recorded nor stored.
  if (client_x == input.state.client_x && client_y == input.state.client_y) return;
  RecordInput(Ev(RInputEvent::kMouseMove, client_x, client_y));
  input.state.client_x = client_x;
  input.state.client_y = client_y;
}

void CRuntime::CloseRequest() {
  RecordInput(Ev(RInputEvent::kClose));
  // With CloseAsEsc the close acts as a held Escape (code 27) without a press flag; otherwise
  // every instance gets the close-button other event.
  if (game.settings.CloseAsEsc) {
    input.state.key_held[27] = true;
    input.state.keyboard_key = input.state.keyboard_lastkey = 27;
  } else {
    PerformEventAll(kEvOther, kOtherCloseButton);
  }
}

}  // namespace bk
