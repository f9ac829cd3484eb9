// The game window, the desktop display and input, behind interfaces that carry no SDL or
// OpenGL types. A window always owns an OpenGL 3.3 core context that the drawing device uses.
//
// Headless runs (asked for, or no display server reachable) use SDL's offscreen video
// driver: the same OpenGL path, rendered by Mesa's software renderer, with a window nobody
// sees. No audio device is ever opened here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bk {

// Receivers of input; the runtime attaches them. Key codes are Windows virtual-key codes,
// characters are bytes of the game's 8-bit text, mouse buttons 1 left, 2 right, 3 middle,
// positions are client-area pixels.
struct RInputHandlers {
  std::function<void(int vk)> key_down;
  std::function<void(int vk)> key_up;
  std::function<void(uint8_t ch)> character;
  std::function<void(int button)> mouse_down;
  std::function<void(int button)> mouse_up;
  std::function<void(int steps)> wheel;  // positive away from the user
  std::function<void(int x, int y)> mouse_move;
  std::function<void()> close;
  std::function<void(bool focused)> focus;
};

// Joystick state in the classic form: axes 0..65535, about 32767 at rest.
struct RJoystickState {
  bool exists = false;
  std::string name;
  int axes = 0;
  int buttons = 0;
  int32_t x = 32767, y = 32767, z = 32767, r = 32767, u = 32767, v = 32767;
  uint32_t button_bits = 0;
  int pov = -1;  // hundredths of degrees clockwise from up, -1 centred
};

struct RDisplayMode {
  int width = 0, height = 0, depth = 32, frequency = 0;
};

// Cursor shapes, numbered as the script's cr_* constants.
enum CursorShape : int {
  kCursorDefault = 0,
  kCursorNone = -1,
  kCursorArrow = -2,
  kCursorCross = -3,
  kCursorBeam = -4,
  kCursorSizeNESW = -6,
  kCursorSizeNS = -7,
  kCursorSizeNWSE = -8,
  kCursorSizeWE = -9,
  kCursorUpArrow = -10,
  kCursorHourglass = -11,
  kCursorDrag = -12,
  kCursorNoDrop = -13,
  kCursorHSplit = -14,
  kCursorVSplit = -15,
  kCursorMultiDrag = -16,
  kCursorSQLWait = -17,
  kCursorNo = -18,
  kCursorAppStart = -19,
  kCursorHelp = -20,
  kCursorHandPoint = -21,
  kCursorSizeAll = -22,
};

class IWindow {
 public:
  virtual ~IWindow() = default;

  virtual bool headless() const = 0;

  virtual void set_visible(bool visible) = 0;
  virtual bool visible() const = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual void set_bordered(bool bordered) = 0;
  virtual void set_resizable(bool resizable) = 0;
  // Caption buttons: without them the window has no close box either.
  virtual void set_caption_buttons(bool shown) = 0;
  virtual void set_stay_on_top(bool on_top) = 0;
  virtual void set_caption(const std::string& caption) = 0;
  virtual std::string caption() const = 0;
  virtual void set_cursor(int shape) = 0;

  // Client area geometry in desktop pixels.
  virtual void set_client_rect(int x, int y, int w, int h) = 0;
  virtual void client_rect(int& x, int& y, int& w, int& h) const = 0;
  // Size of the frame around the client area (left, top, right, bottom).
  virtual void frame_borders(int& left, int& top, int& right, int& bottom) const = 0;

  // Desktop and display modes. set_mode fails (false) for a mode the display cannot take;
  // fields of 0 are left as they are.
  virtual RDisplayMode desktop_mode() const = 0;
  // False when the system could not tell the desktop's mode (desktop_mode() then guesses).
  virtual bool desktop_mode_known() const { return true; }
  virtual bool test_mode(const RDisplayMode& mode) const = 0;
  virtual bool set_mode(const RDisplayMode& mode) = 0;
  virtual void reset_mode() = 0;

  // The mouse on the desktop and in the client area.
  virtual void global_mouse(int& x, int& y) const = 0;
  virtual void set_global_mouse(int x, int y) = 0;
  virtual void client_mouse(int& x, int& y) const = 0;
  virtual void set_client_mouse(int x, int y) = 0;

  virtual void set_input_handlers(RInputHandlers handlers) = 0;
  // Delivers every pending event to the handlers; returns at once.
  virtual void pump_events() = 0;

  // Joysticks 1 and 2.
  virtual RJoystickState joystick(int id) = 0;

  // The system's handle of the window (an X11 window id), 0 when there is none.
  virtual uint64_t native_handle() const { return 0; }

  virtual bool clipboard_has_text() const = 0;
  virtual std::string clipboard_text() const = 0;
  virtual void set_clipboard_text(const std::string& text) = 0;

  // Shows what the OpenGL context drew (used by the device).
  virtual void swap_buffers(bool vsync) = 0;
  // Size of the drawable in pixels (may differ from the client size on scaled desktops).
  virtual void drawable_size(int& w, int& h) const = 0;
};

struct RPlatformOptions {
  bool headless = false;
  std::string caption = "bkrun";
  int width = 640;
  int height = 480;
};

// Opens the video system, the window and its OpenGL context. Null with `error` set when no
// OpenGL 3.3 context can be had.
std::unique_ptr<IWindow> create_window(const RPlatformOptions& options, std::string& error);

// Maps an SDL key code to a Windows virtual-key code (0 when it has none).
int virtual_key_from_sdl(int sdl_keycode, int sdl_scancode);

// The keyboard as the platform has it now, whichever window has the focus: whether the key
// with this virtual-key code is down (the generic shift, control and alt codes and their
// left and right codes included). False for codes without a key and before any window.
// The desktop's colour depth in bits (24 counts as 32), read before any window is made; -1
// when it cannot be read.
int desktop_color_depth();
bool key_down_now(int vk);
// The num-lock state as the platform's keyboard modifiers hold it, and setting it there.
bool num_lock_on();
void set_num_lock(bool on);

}  // namespace bk
