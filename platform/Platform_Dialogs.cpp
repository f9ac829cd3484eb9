#include "platform/Platform_Dialogs.h"

#include <SDL.h>
#include <SDL_shape.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/Platform_Window.h"

namespace bk::platform {

void ShowMessageBox(const std::string& caption, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr);
}

// Return picks Yes (id 1) and Escape picks No (id 0). If the box cannot be shown, the answer is
// No.
bool AskYesNoBox(const std::string& caption, const std::string& text) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxData data{
      SDL_MESSAGEBOX_INFORMATION, nullptr, caption.c_str(), text.c_str(), 2, buttons, nullptr};
  int chosen = 0;
  if (SDL_ShowMessageBox(&data, &chosen) != 0) return false;
  return chosen == 1;
}

// Button ids are the enum values, so the chosen id casts straight back. With allow_ignore, Ignore
// takes the Return key and Abort has no flag; otherwise Abort takes Return. A box that fails or is
// closed without a button (chosen stays negative) counts as Abort.
ErrorDialogButton ShowErrorDialog(const std::string& caption, const std::string& text,
                                  bool allow_ignore) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  if (allow_ignore)
    buttons.push_back(
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(ErrorDialogButton::kIgnore), "Ignore"});
  buttons.push_back({allow_ignore ? 0u : Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT),
                     int(ErrorDialogButton::kAbort), "Abort"});
  buttons.push_back({0, int(ErrorDialogButton::kCopy), "Copy"});
  buttons.push_back({0, int(ErrorDialogButton::kClear), "Clear"});
  SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, nullptr,        caption.c_str(), text.c_str(),
                          int(buttons.size()),  buttons.data(), nullptr};
  int chosen = -1;
  if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0) return ErrorDialogButton::kAbort;
  return ErrorDialogButton(chosen);
}

void CopyToClipboard(const std::string& text) {
  SDL_SetClipboardText(text.c_str());
}

namespace {

// The dialog's 8-bit characters from a text input event; characters without an 8-bit form
// are dropped.
std::string BytesFromUtf8(const char* text) {
  std::string out;
  // Passing the length with its terminator makes the converted text end in a NUL. If the
  // conversion fails, the result is empty and nothing is typed.
  if (char* converted = SDL_iconv_string("ISO-8859-1", "UTF-8", text, SDL_strlen(text) + 1)) {
    out = converted;
    SDL_free(converted);
  }
  return out;
}

// Left, right and middle map to 1, 2 and 3. Any other button gives 0, which Deliver treats as no
// event.
int MouseButton(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

// Turns an event of the dialog's window into the dialog's input.
void Deliver(const SDL_Event& e, Uint32 window_id, IModalDialog& dialog) {
  auto send = [&dialog](RDialogEvent::Kind kind, int a = 0, int b = 0) {
    dialog.Event(RDialogEvent{kind, a, b});
  };
  // Events of other windows, the game's included, are polled away here but dropped, so they never
  // reach the game.
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.windowID != window_id) return;
      // A zero key code means the key has no mapping, and nothing is sent.
      if (int vk = virtual_key_from_sdl(e.key.keysym.sym, e.key.keysym.scancode)) {
        send(RDialogEvent::kKeyDown, vk);
        // Text input carries no control characters; these keys type them.
        if (vk == 0x08) send(RDialogEvent::kChar, vk);
      }
      return;
    case SDL_TEXTINPUT:
      if (e.text.windowID != window_id) return;
      // Going through unsigned char sends bytes above 127 as 128..255, not as negative numbers.
      for (unsigned char ch : BytesFromUtf8(e.text.text)) send(RDialogEvent::kChar, ch);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.windowID == window_id) send(RDialogEvent::kMouseMove, e.motion.x, e.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.windowID != window_id) return;
      if (int b = MouseButton(e.button.button))
        send(e.type == SDL_MOUSEBUTTONDOWN ? RDialogEvent::kMouseDown : RDialogEvent::kMouseUp, b);
      return;
    case SDL_MOUSEWHEEL:
      // Horizontal-only wheel motion (y of 0) is skipped. A flipped wheel is negated so that a
      // given sign always means the same physical direction; for example, a flipped y of 1 sends
      // -1.
      if (e.wheel.windowID == window_id && e.wheel.y)
        send(RDialogEvent::kWheel,
             e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      return;
    case SDL_WINDOWEVENT:
      // A close request only tells the dialog; the window stays until the dialog reports Done.
      if (e.window.windowID == window_id && e.window.event == SDL_WINDOWEVENT_CLOSE)
        send(RDialogEvent::kClose);
      return;
    default:
      return;
  }
}

}  // namespace

// The window takes the first frame's size and keeps it. An empty first frame gives false, with the
// subsystem init undone. Returns true once the dialog reports Done.
bool RunModalWindow(const RModalWindowLook& look, IModalDialog& dialog) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const TBitmap32& first = dialog.Frame();
  if (first.width <= 0 || first.height <= 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // The dialog is painted in software: a window surface made through an OpenGL texture
  // would take the game's context away.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Whatever context is current is saved before the new window exists, so it can be made current
  // again at the end.
  SDL_Window* game_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext game_context = SDL_GL_GetCurrentContext();
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP;
  if (!look.border) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* window = SDL_CreateWindow(
      look.caption.c_str(), look.x < 0 ? int(SDL_WINDOWPOS_CENTERED) : look.x,
      look.y < 0 ? int(SDL_WINDOWPOS_CENTERED) : look.y, first.width, first.height, flags);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // A negative alpha clamps to fully transparent; 1 or more leaves the window opaque.
  if (look.alpha < 1.0) SDL_SetWindowOpacity(window, float(std::max(0.0, look.alpha)));
  SDL_RaiseWindow(window);
  // Without this, SDL sends no SDL_TEXTINPUT events and Deliver gets no kChar input for typed
  // text.
  SDL_StartTextInput();
  const Uint32 id = SDL_GetWindowID(window);
  // Done is checked after the events and again after Idle, so a finished dialog is not painted
  // once more.
  while (!dialog.Done()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Deliver(e, id, dialog);
    if (dialog.Done()) break;
    dialog.Idle();
    if (dialog.Done()) break;
    const TBitmap32& frame = dialog.Frame();
    // The frame's pixels are wrapped, not copied, as packed rows width × 4 bytes apart. Blend mode
    // none copies them over the window unchanged instead of blending.
    if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
      SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint32_t*>(frame.pixels.data()), frame.width, frame.height, 32,
          frame.width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (source) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
      }
      SDL_UpdateWindowSurface(window);
    }
    // The 15 ms pause keeps the loop to about 66 rounds a second.
    SDL_Delay(15);
  }
  SDL_DestroyWindow(window);
  if (game_window && game_context) SDL_GL_MakeCurrent(game_window, game_context);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

// Without a back image, the client size keeps LoadWindowLayout's defaults. The bar sits 32 pixels
// above the bottom with a bar_left margin on both sides; a 400-pixel client with bar_left 10 gives
// a 380-pixel bar.
LoadWindowLayout LayoutLoadWindow(const LoadWindowLook& look) {
  LoadWindowLayout layout;
  if (look.back_image) {
    layout.client_width = look.back_image->width;
    layout.client_height = look.back_image->height;
  }
  layout.bar_top = layout.client_height - 32;
  layout.bar_width = layout.client_width - 2 * layout.bar_left;
  return layout;
}

int LoadBarFullWidth(int percent, int empty_width) {
  // For example, 50 percent of 25 is 12.5, which gives 12, while 50 percent of 27 is 13.5, which
  // gives 14.
  return int(std::nearbyint(double(percent) * empty_width / 100.0));  // ties to even
}

namespace {

// Blending lets the transparent parts of bar images show what lies beneath.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const TBitmap32& image) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

// Draws the stage text in black with the system's plain sans-serif face at 8 points, the
// size the loading window's label had.
class StageText {
 public:
  // If any step fails, face_ stays null and Draw does nothing. A null face_ also keeps the
  // destructor from freeing a face that was never made. 11 pixels is 8 points at 96 dots per inch,
  // rounded up.
  StageText() {
    if (FT_Init_FreeType(&library_) != 0) return;
    std::string file = SansFontFile();
    if (file.empty() || FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face_, 0, 11);
  }
  // The face is freed before the library it belongs to.
  ~StageText() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  // Draws text with its left edge at x, vertically centred in [top, top + height).
  void Draw(SDL_Renderer* renderer, std::string_view text, int x, int top, int height) {
    if (!face_) return;
    // Metrics are 26.6 fixed point, and >> 6 gives whole pixels. The descender is negative, so
    // ascender − descender is the line height. With height 16, ascender 10 and descender −3, the
    // baseline is top + 3/2 + 10 = top + 11.
    int ascender = int(face_->size->metrics.ascender >> 6);
    int descender = int(face_->size->metrics.descender >> 6);
    int baseline = top + (height - (ascender - descender)) / 2 + ascender;
    // Each byte is looked up as a character code 0..255, matching the 8-bit text from
    // BytesFromUtf8. A glyph that fails to load is skipped without moving x.
    for (unsigned char c : text) {
      if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0) continue;
      FT_GlyphSlot g = face_->glyph;
      for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          // Rows are pitch bytes apart, which can be more than the bitmap width.
          uint8_t coverage = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
          if (coverage == 0) continue;
          // Coverage becomes the alpha of a black point, which blends only because SetProgress
          // sets blend mode first.
          SDL_SetRenderDrawColor(renderer, 0, 0, 0, coverage);
          SDL_RenderDrawPoint(renderer, x + g->bitmap_left + int(col),
                              baseline - g->bitmap_top + int(row));
        }
      x += int(g->advance.x >> 6);
    }
  }

 private:
  // The strings are copied out of the match before it is destroyed. Any failure gives an empty
  // name.
  static std::string SansFontFile() {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Returned in place of a real window, so progress calls are harmless no-ops.
class NoLoadWindow final : public LoadWindow {
 public:
  void SetProgress(int, const std::string&) override {}
  void Hide() override {}
};

class SdlLoadWindow final : public LoadWindow {
 public:
  // video_ is set right after init, so Hide balances it even when a later step fails.
  // ShowLoadWindow then drops the window, and its destructor cleans up.
  bool Open(LoadWindowLook look) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video_ = true;
    look_ = std::move(look);
    layout_ = LayoutLoadWindow(look_);
    constexpr Uint32 kFlags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // If the shaped window cannot be made, a plain window is made next.
    if (look_.transparent && look_.back_image) {
      // Where the back image has the colour of its bottom-left pixel the window is cut out.
      window_ = SDL_CreateShapedWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       unsigned(layout_.client_width),
                                       unsigned(layout_.client_height), kFlags);
      if (window_) ApplyShape();
    }
    if (!window_)
      window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 layout_.client_width, layout_.client_height, kFlags);
    if (!window_) return false;
    // For example, alpha 128 gives about 0.5; negative values clamp to 0.
    if (look_.alpha < 255) SDL_SetWindowOpacity(window_, float(std::max(0, look_.alpha)) / 255.0f);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    // A missing image leaves its texture null, and DrawBar then fills plain colour.
    if (look_.back_image) back_ = MakeTexture(renderer_, *look_.back_image);
    if (look_.bar_back) bar_back_ = MakeTexture(renderer_, *look_.bar_back);
    if (look_.bar_front) bar_front_ = MakeTexture(renderer_, *look_.bar_front);
    return true;
  }
  ~SdlLoadWindow() override { Hide(); }

  // Each call repaints everything: a grey clear, the back image stretched over the window, the
  // bar, then the text. Pumping events keeps the window responsive without a loop of its own.
  void SetProgress(int percent, const std::string& text) override {
    if (!renderer_) return;
    SDL_SetWindowTitle(window_, text.c_str());
    SDL_SetRenderDrawColor(renderer_, 192, 192, 192, 255);
    SDL_RenderClear(renderer_);
    if (back_) SDL_RenderCopy(renderer_, back_, nullptr, nullptr);
    if (look_.show_bar) {
      SDL_Rect empty{layout_.bar_left, layout_.bar_top, layout_.bar_width, layout_.bar_height};
      DrawBar(bar_back_, empty, nullptr, {255, 255, 255, 255});
      SDL_Rect full = empty;
      full.w = LoadBarFullWidth(percent, layout_.bar_width);
      // Without scaling, only the left full.w columns of the front image are shown, so the image
      // is revealed, not squeezed. With a bar width of 380 at 25 percent, that is 95 columns.
      SDL_Rect cut{0, 0, full.w, look_.bar_front ? look_.bar_front->height : 0};
      DrawBar(bar_front_, full, look_.scale_bar ? nullptr : &cut, {0, 0, 160, 255});
    }
    if (look_.show_text) {
      // The font is loaded on the first call that shows text.
      if (!text_) text_ = std::make_unique<StageText>();
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      text_->Draw(renderer_, text, layout_.bar_left, layout_.bar_top, layout_.bar_height);
    }
    SDL_RenderPresent(renderer_);
    SDL_PumpEvents();
  }

  // Pointers and video_ are cleared, so the destructor's call after an explicit Hide does nothing.
  // Textures go before their renderer, and the renderer before its window.
  void Hide() override {
    for (SDL_Texture* t : {back_, bar_back_, bar_front_})
      if (t) SDL_DestroyTexture(t);
    back_ = bar_back_ = bar_front_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
  }

 private:
  void ApplyShape() {
    const TBitmap32& image = *look_.back_image;
    SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!shape) return;
    // Only the key's colour bytes are used: 0xFF00FF00 gives r 0, g 255, b 0.
    uint32_t key = image.At(0, image.height - 1);
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeColorKey;
    mode.parameters.colorKey = {uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key), 255};
    SDL_SetWindowShape(window_, shape, &mode);
    SDL_FreeSurface(shape);
  }

  // A null `from` stretches the whole image over `to`. Without an image, `to` is filled with the
  // opaque plain colour.
  void DrawBar(SDL_Texture* image, const SDL_Rect& to, const SDL_Rect* from, SDL_Color plain) {
    if (image) {
      SDL_RenderCopy(renderer_, image, from, &to);
    } else {
      SDL_SetRenderDrawColor(renderer_, plain.r, plain.g, plain.b, 255);
      SDL_RenderFillRect(renderer_, &to);
    }
  }

  LoadWindowLook look_;
  LoadWindowLayout layout_;
  std::unique_ptr<StageText> text_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* back_ = nullptr;
  SDL_Texture* bar_back_ = nullptr;
  SDL_Texture* bar_front_ = nullptr;
};

}  // namespace

// Headless, or a failed Open, yields the do-nothing window.
std::unique_ptr<LoadWindow> ShowLoadWindow(LoadWindowLook look, bool headless) {
  if (!headless) {
    auto window = std::make_unique<SdlLoadWindow>();
    if (window->Open(std::move(look))) return window;
  }
  return std::make_unique<NoLoadWindow>();
}

}  // namespace bk::platform
