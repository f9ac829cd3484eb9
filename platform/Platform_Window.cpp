/*
 * Implements IWindow on SDL2. open initialises video and joysticks, using the offscreen driver
 * when headless, and makes a hidden window with a current OpenGL 3.3 core context. pump_events
 * drains SDL's queue, and deliver turns each event into calls on the game's RInputHandlers, with
 * keys as Windows virtual-key codes and text as 8-bit characters. Display modes are applied as the
 * window's full-screen mode and remembered in current_mode_. Free functions answer keyboard and
 * num lock queries with the same key table, and create_window builds and opens the window.
 */
#include "platform/Platform_Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>

namespace bk {
// In its own file: the system's window headers define names that clash with this one's.
uint64_t NativeWindowHandle(SDL_Window* window);
}  // namespace bk

namespace bk {

namespace {

// Windows virtual-key codes by the physical key (US layout), as the keyboard messages of the
// original platform report them: the generic shift, control and alt codes, not the sided ones.
int virtual_key_from_scancode(int scancode) {
  // Relies on SDL scancodes being contiguous for A to Z, 1 to 9, F1 to F12 and keypad 1 to 9; e.g.
  // SDL_SCANCODE_C gives 'A' + 2 = 'C'. The 0 keys follow 9 in SDL's order, so they are handled in
  // the switch.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return '1' + (scancode - SDL_SCANCODE_1);
  // F1 gives 0x70 and F12 gives 0x7B.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return 0x70 + (scancode - SDL_SCANCODE_F1);
  // Keypad 1 gives 0x61 and keypad 9 gives 0x69; keypad 0 (0x60) comes after keypad 9 in SDL's
  // order and is handled below.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return 0x61 + (scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return 0x0D;
    case SDL_SCANCODE_ESCAPE:
      return 0x1B;
    case SDL_SCANCODE_BACKSPACE:
      return 0x08;
    case SDL_SCANCODE_TAB:
      return 0x09;
    case SDL_SCANCODE_SPACE:
      return 0x20;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return 0x10;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return 0x11;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return 0x12;
    case SDL_SCANCODE_PAUSE:
      return 0x13;
    case SDL_SCANCODE_CAPSLOCK:
      return 0x14;
    case SDL_SCANCODE_PAGEUP:
      return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
      return 0x22;
    case SDL_SCANCODE_END:
      return 0x23;
    case SDL_SCANCODE_HOME:
      return 0x24;
    case SDL_SCANCODE_LEFT:
      return 0x25;
    case SDL_SCANCODE_UP:
      return 0x26;
    case SDL_SCANCODE_RIGHT:
      return 0x27;
    case SDL_SCANCODE_DOWN:
      return 0x28;
    case SDL_SCANCODE_PRINTSCREEN:
      return 0x2C;
    case SDL_SCANCODE_INSERT:
      return 0x2D;
    case SDL_SCANCODE_DELETE:
      return 0x2E;
    case SDL_SCANCODE_LGUI:
      return 0x5B;
    case SDL_SCANCODE_RGUI:
      return 0x5C;
    case SDL_SCANCODE_APPLICATION:
      return 0x5D;
    case SDL_SCANCODE_KP_0:
      return 0x60;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 0x6A;
    case SDL_SCANCODE_KP_PLUS:
      return 0x6B;
    case SDL_SCANCODE_KP_MINUS:
      return 0x6D;
    case SDL_SCANCODE_KP_PERIOD:
      return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE:
      return 0x6F;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 0x90;
    case SDL_SCANCODE_SCROLLLOCK:
      return 0x91;
    case SDL_SCANCODE_SEMICOLON:
      return 0xBA;
    case SDL_SCANCODE_EQUALS:
      return 0xBB;
    case SDL_SCANCODE_COMMA:
      return 0xBC;
    case SDL_SCANCODE_MINUS:
      return 0xBD;
    case SDL_SCANCODE_PERIOD:
      return 0xBE;
    case SDL_SCANCODE_SLASH:
      return 0xBF;
    case SDL_SCANCODE_GRAVE:
      return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
      return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0xDD;
    case SDL_SCANCODE_APOSTROPHE:
      return 0xDE;
    default:
      // Keys without a code give 0, which deliver and key_down_now treat as no key.
      return 0;
  }
}

// Decodes UTF-8 text input into the game's 8-bit characters; code points above 255 have no
// 8-bit form and are dropped.
std::vector<uint8_t> latin1_from_utf8(const char* text) {
  // The lead byte sets how many continuation bytes follow, and a byte that cannot lead a character
  // is skipped alone. For example "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9 and is kept, while
  // "€" (E2 82 AC) gives 0x20AC and is dropped.
  std::vector<uint8_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint32_t cp;
    int extra;
    if (*p < 0x80) {
      cp = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      cp = *p & 0x07;
      extra = 3;
    } else {
      ++p;
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      // A missing continuation byte drops the character and leaves p on that byte, which is then
      // read as a new lead. The terminating NUL fails this test too, so reading stops at the
      // string's end.
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = cp << 6 | (*p & 0x3F);
      ++p;
    }
    if (ok && cp < 256) out.push_back(uint8_t(cp));
  }
  return out;
}

// Several game shapes share one SDL cursor (the split cursors use resize arrows), and any unlisted
// shape falls back to the arrow.
SDL_SystemCursor system_cursor(int shape) {
  switch (shape) {
    case kCursorCross:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kCursorBeam:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case kCursorSizeNESW:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case kCursorSizeNS:
    case kCursorVSplit:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case kCursorSizeNWSE:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case kCursorSizeWE:
    case kCursorHSplit:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case kCursorHourglass:
    case kCursorSQLWait:
      return SDL_SYSTEM_CURSOR_WAIT;
    case kCursorAppStart:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    case kCursorNo:
    case kCursorNoDrop:
      return SDL_SYSTEM_CURSOR_NO;
    case kCursorHandPoint:
      return SDL_SYSTEM_CURSOR_HAND;
    case kCursorSizeAll:
    case kCursorDrag:
    case kCursorMultiDrag:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// For example SDL_PIXELFORMAT_RGB888 has 24 bits per pixel and is reported as 32.
int color_depth_of(uint32_t format) {
  const int bits = SDL_BITSPERPIXEL(format);
  // A 24-bit colour desktop is what the original platform reports as 32-bit.
  return bits == 24 ? 32 : bits;
}

// Keeps every library loaded so far (the OpenGL driver among them) loaded until the process
// ends. Unloading and reloading the driver for each window costs time, and memory the driver
// keeps in its own globals would read as leaked once those globals are unmapped.
void pin_loaded_libraries() {
  // dlopen with RTLD_NOLOAD succeeds only for libraries already loaded and adds RTLD_NODELETE to
  // them. Entries with an empty name, the main program among them, are skipped, and returning 0
  // continues the walk.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// open goes headless when neither environment variable names a display.
bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Owns the SDL window, its GL context, the current cursor, up to two open joysticks and the
// subsystems it initialised; subsystems_ records which of them to quit.
class CSdlWindow final : public IWindow {
 public:
  // Releases the context before the window and quits the subsystems last, after everything made
  // with them. Each handle is checked, so a window whose open failed midway is also torn down.
  ~CSdlWindow() override {
    for (SDL_Joystick* j : joysticks_)
      if (j) SDL_JoystickClose(j);
    if (cursor_) SDL_FreeCursor(cursor_);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
  }

  bool open(const RPlatformOptions& options, std::string& error) {
    // The driver hint is set with override priority before video initialisation, the only point
    // where SDL reads it.
    headless_ = options.headless || !display_available();
    if (headless_) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("Video initialisation failed: ") + SDL_GetError();
      return false;
    }
    subsystems_ = SDL_INIT_VIDEO;
    // Joysticks are read whether or not the window has the focus, as games poll them; a
    // headless window never has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A failing joystick subsystem is tolerated: its bit stays clear and joystick() then returns
    // empty states.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) subsystems_ |= SDL_INIT_JOYSTICK;

    // These attributes apply to contexts created afterwards, so they must come before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    SDL_DisplayMode desktop{};
    // When the query fails, desktop_ keeps its default of 1024x768 at 60 Hz in RGB888, reported as
    // 32-bit.
    desktop_known_ = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    if (desktop_known_) desktop_ = desktop;

    window_ =
        SDL_CreateWindow(options.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height),
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    // On failure, whatever open has already made is released by the destructor.
    if (!window_) {
      error = std::string("Window creation failed: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error = std::string("OpenGL 3.3 context creation failed: ") + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Runs after the context exists, so the OpenGL driver it loaded is among the libraries pinned.
    pin_loaded_libraries();
    caption_ = options.caption;
    return true;
  }

  bool headless() const override { return headless_; }

  // A headless window records the visibility it was given but never shows.
  void set_visible(bool visible) override {
    visible_ = visible;
    if (headless_) return;
    if (visible)
      SDL_ShowWindow(window_);
    else
      SDL_HideWindow(window_);
  }
  bool visible() const override { return visible_; }

  void set_fullscreen(bool fullscreen) override {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  void set_bordered(bool bordered) override {
    SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
  }
  void set_resizable(bool resizable) override {
    SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
  }
  // Only stored; nothing in this class applies it.
  void set_caption_buttons(bool shown) override { caption_buttons_ = shown; }
  void set_stay_on_top(bool on_top) override {
    SDL_SetWindowAlwaysOnTop(window_, on_top ? SDL_TRUE : SDL_FALSE);
  }
  void set_caption(const std::string& caption) override {
    caption_ = caption;
    SDL_SetWindowTitle(window_, caption.c_str());
  }
  std::string caption() const override { return caption_; }

  void set_cursor(int shape) override {
    // Hiding keeps the current cursor object for when a shape is shown again.
    if (shape == kCursorNone) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_Cursor* next = SDL_CreateSystemCursor(system_cursor(shape));
    if (!next) return;
    // The new cursor is made current before the old one is freed, so SDL never holds a freed
    // cursor; if creation fails, the previous cursor stays.
    SDL_SetCursor(next);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = next;
  }

  void set_client_rect(int x, int y, int w, int h) override {
    SDL_SetWindowSize(window_, std::max(1, w), std::max(1, h));
    SDL_SetWindowPosition(window_, x, y);
  }
  void client_rect(int& x, int& y, int& w, int& h) const override {
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
  }
  void frame_borders(int& left, int& top, int& right, int& bottom) const override {
    // Zeroed first, so the sides stay 0 when SDL cannot report borders; SDL's argument order is
    // top, left, bottom, right.
    left = top = right = bottom = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
  }

  bool desktop_mode_known() const override { return desktop_known_; }
  RDisplayMode desktop_mode() const override {
    // After set_mode the game sees the mode it set, not the real desktop.
    if (mode_set_) return current_mode_;
    return {desktop_.w, desktop_.h, color_depth_of(desktop_.format), desktop_.refresh_rate};
  }

  bool test_mode(const RDisplayMode& mode) const override {
    // A field of 0 or less is a wildcard, and a mode whose refresh rate SDL reports as 0 matches
    // any frequency. For example {800, 600, 0, 0} fits every 800x600 mode.
    auto fits = [&](const SDL_DisplayMode& m) {
      return (mode.width <= 0 || m.w == mode.width) && (mode.height <= 0 || m.h == mode.height) &&
             (mode.depth <= 0 || color_depth_of(m.format) == mode.depth) &&
             (mode.frequency <= 0 || m.refresh_rate == 0 || m.refresh_rate == mode.frequency);
    };
    // The desktop's own mode always counts, also where the driver lists no modes.
    if (fits(desktop_)) return true;
    // Only display 0 is searched.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(0, i, &m) == 0 && fits(m)) return true;
    }
    return false;
  }

  bool set_mode(const RDisplayMode& mode) override {
    if (!test_mode(mode)) return false;
    // Fields left unset come from desktop_mode(), so a second set_mode keeps what the first one
    // set. SDL's mode starts from the real desktop mode to keep its pixel format; depth is only
    // recorded.
    RDisplayMode next = desktop_mode();
    if (mode.width > 0) next.width = mode.width;
    if (mode.height > 0) next.height = mode.height;
    if (mode.depth > 0) next.depth = mode.depth;
    if (mode.frequency > 0) next.frequency = mode.frequency;
    SDL_DisplayMode sdl{};
    SDL_GetDesktopDisplayMode(0, &sdl);
    sdl.w = next.width;
    sdl.h = next.height;
    if (next.frequency > 0) sdl.refresh_rate = next.frequency;
    // A desktop mode applies to the window while it is full screen.
    SDL_SetWindowDisplayMode(window_, &sdl);
    current_mode_ = next;
    mode_set_ = true;
    return true;
  }

  void reset_mode() override {
    mode_set_ = false;
    // Null makes SDL use the desktop's mode again when full screen.
    SDL_SetWindowDisplayMode(window_, nullptr);
  }

  void global_mouse(int& x, int& y) const override { SDL_GetGlobalMouseState(&x, &y); }
  void set_global_mouse(int x, int y) override { SDL_WarpMouseGlobal(x, y); }
  void client_mouse(int& x, int& y) const override {
    // Taken from the last motion event or set_client_mouse rather than from SDL, so it also works
    // for a headless window.
    x = mouse_x_;
    y = mouse_y_;
  }
  void set_client_mouse(int x, int y) override {
    mouse_x_ = x;
    mouse_y_ = y;
    if (!headless_) SDL_WarpMouseInWindow(window_, x, y);
  }

  void set_input_handlers(RInputHandlers handlers) override { handlers_ = std::move(handlers); }

  void pump_events() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) deliver(e);
  }

  RJoystickState joystick(int id) override {
    RJoystickState state;
    // Only ids 1 and 2 are served, and only when the joystick subsystem started; they use SDL
    // device indexes 0 and 1.
    if (id < 1 || id > 2 || !(subsystems_ & SDL_INIT_JOYSTICK)) return state;
    SDL_JoystickUpdate();
    SDL_Joystick*& j = joysticks_[id - 1];
    // A joystick that was unplugged is closed, and the next call reopens it once a device with
    // that index exists again.
    if (j && !SDL_JoystickGetAttached(j)) {
      SDL_JoystickClose(j);
      j = nullptr;
    }
    if (!j && id - 1 < SDL_NumJoysticks()) j = SDL_JoystickOpen(id - 1);
    if (!j) return state;
    state.exists = true;
    const char* name = SDL_JoystickName(j);
    state.name = name ? name : "";
    state.axes = SDL_JoystickNumAxes(j);
    // Capped at 32 so every button fits a bit of button_bits.
    state.buttons = std::min(32, SDL_JoystickNumButtons(j));
    int32_t* axes[6] = {&state.x, &state.y, &state.z, &state.r, &state.u, &state.v};
    for (int a = 0; a < std::min(6, state.axes); ++a)
      *axes[a] = int32_t(SDL_JoystickGetAxis(j, a)) + 32768;
    for (int b = 0; b < state.buttons; ++b)
      if (SDL_JoystickGetButton(j, b)) state.button_bits |= 1u << b;
    if (SDL_JoystickNumHats(j) > 0) {
      // Hat directions become hundredths of degrees clockwise from up; a centred hat leaves pov at
      // its default.
      switch (SDL_JoystickGetHat(j, 0)) {
        case SDL_HAT_UP:
          state.pov = 0;
          break;
        case SDL_HAT_RIGHTUP:
          state.pov = 4500;
          break;
        case SDL_HAT_RIGHT:
          state.pov = 9000;
          break;
        case SDL_HAT_RIGHTDOWN:
          state.pov = 13500;
          break;
        case SDL_HAT_DOWN:
          state.pov = 18000;
          break;
        case SDL_HAT_LEFTDOWN:
          state.pov = 22500;
          break;
        case SDL_HAT_LEFT:
          state.pov = 27000;
          break;
        case SDL_HAT_LEFTUP:
          state.pov = 31500;
          break;
        default:
          break;
      }
    }
    return state;
  }

  uint64_t native_handle() const override {
    // 0 when headless or no window exists.
    return headless_ || !window_ ? 0 : NativeWindowHandle(window_);
  }
  bool clipboard_has_text() const override { return SDL_HasClipboardText() == SDL_TRUE; }
  std::string clipboard_text() const override {
    // SDL allocates the text; it is copied and then freed with SDL_free.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  void set_clipboard_text(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }

  void swap_buffers(bool vsync) override {
    // The swap interval changes only when vsync differs from the last request. vsync_ starts
    // false, so early calls without vsync never set the interval.
    if (vsync != vsync_) {
      SDL_GL_SetSwapInterval(vsync ? 1 : 0);
      vsync_ = vsync;
    }
    SDL_GL_SwapWindow(window_);
  }
  void drawable_size(int& w, int& h) const override { SDL_GL_GetDrawableSize(window_, &w, &h); }

 private:
  void deliver(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const int vk = virtual_key_from_scancode(e.key.keysym.scancode);
        // Keys missing from the virtual-key table are ignored on both press and release.
        if (!vk) break;
        if (e.type == SDL_KEYDOWN) {
          if (handlers_.key_down) handlers_.key_down(vk);
          // Text input carries no control characters; these keys type them.
          if (handlers_.character && (vk == 0x08 || vk == 0x09 || vk == 0x0D || vk == 0x1B))
            handlers_.character(uint8_t(vk));
        } else if (handlers_.key_up) {
          handlers_.key_up(vk);
        }
        break;
      }
      case SDL_TEXTINPUT:
        if (handlers_.character)
          for (uint8_t ch : latin1_from_utf8(e.text.text)) handlers_.character(ch);
        break;
      case SDL_MOUSEMOTION:
        // Remembered for client_mouse.
        mouse_x_ = e.motion.x;
        mouse_y_ = e.motion.y;
        if (handlers_.mouse_move) handlers_.mouse_move(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = 0;
        // Left, right and middle become 1, 2 and 3; other buttons are ignored.
        if (e.button.button == SDL_BUTTON_LEFT)
          button = 1;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          button = 2;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          button = 3;
        if (!button) break;
        auto& handler = e.type == SDL_MOUSEBUTTONDOWN ? handlers_.mouse_down : handlers_.mouse_up;
        if (handler) handler(button);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int steps = e.wheel.y;
        // Negated when SDL reports a flipped direction, so a step has the same sign for the same
        // physical movement. Purely horizontal scrolling leaves y at 0 and is not delivered.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps && handlers_.wheel) handlers_.wheel(steps);
        break;
      }
      case SDL_QUIT:
        if (handlers_.close) handlers_.close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && handlers_.focus)
          handlers_.focus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && handlers_.focus) handlers_.focus(false);
        break;
      default:
        break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  SDL_Joystick* joysticks_[2] = {nullptr, nullptr};
  uint32_t subsystems_ = 0;
  SDL_DisplayMode desktop_{SDL_PIXELFORMAT_RGB888, 1024, 768, 60, nullptr};
  bool desktop_known_ = false;
  RDisplayMode current_mode_;
  bool mode_set_ = false;
  bool headless_ = false;
  bool visible_ = false;
  bool caption_buttons_ = true;
  bool vsync_ = false;
  int mouse_x_ = 0, mouse_y_ = 0;
  std::string caption_;
  RInputHandlers handlers_;
};

}  // namespace

// The keycode is ignored: the physical key alone decides the code.
int virtual_key_from_sdl(int /*sdl_keycode*/, int sdl_scancode) {
  return virtual_key_from_scancode(sdl_scancode);
}

int desktop_color_depth() {
  // SDL counts subsystem initialisations, so the paired quit below does not stop video for an open
  // window. -1 when video or the desktop mode is not available.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
  SDL_DisplayMode mode{};
  const int depth = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? color_depth_of(mode.format) : -1;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return depth;
}

bool key_down_now(int vk) {
  // Only codes 1 to 255 can be down.
  if (vk <= 0 || vk > 255) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  // Guards against scancodes beyond the length of the state array SDL returned.
  auto down = [&](SDL_Scancode sc) { return int(sc) < count && state[sc] != 0; };
  // The sided codes of shift, control and alt.
  switch (vk) {
    case 0xA0:
      return down(SDL_SCANCODE_LSHIFT);
    case 0xA1:
      return down(SDL_SCANCODE_RSHIFT);
    case 0xA2:
      return down(SDL_SCANCODE_LCTRL);
    case 0xA3:
      return down(SDL_SCANCODE_RCTRL);
    case 0xA4:
      return down(SDL_SCANCODE_LALT);
    case 0xA5:
      return down(SDL_SCANCODE_RALT);
    default:
      break;
  }
  // Every pressed scancode is mapped through the key table, so e.g. 0x0D is down while either
  // Enter key is held, and 0x10 while either Shift is.
  for (int sc = 0; sc < count; ++sc)
    if (state[sc] && virtual_key_from_scancode(sc) == vk) return true;
  return false;
}

bool num_lock_on() {
  return (SDL_GetModState() & KMOD_NUM) != 0;
}

void set_num_lock(bool on) {
  const SDL_Keymod mod = SDL_GetModState();
  // Changes only SDL's record of the modifiers.
  SDL_SetModState(SDL_Keymod(on ? mod | KMOD_NUM : mod & ~KMOD_NUM));
}

std::unique_ptr<IWindow> create_window(const RPlatformOptions& options, std::string& error) {
  auto window = std::make_unique<CSdlWindow>();
  // On failure the unique_ptr deletes the window, releasing whatever open made, and error holds
  // the reason.
  if (!window->open(options, error)) return nullptr;
  return window;
}

}  // namespace bk
