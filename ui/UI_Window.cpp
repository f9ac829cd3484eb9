/*
 * Opens the game's dialogs, text and image pages and the debug view each in a modal window of its
 * own, and works out where a splash screen's window goes. Every view is wrapped in
 * CScriptedWindow, so the input script rather than the player drives it while the script still has
 * lines. Each view's idle callback hands over the script's next line through FeedScriptedInput. An
 * `answer` line ends the view at once.
 */
#include "ui/UI_Window.h"

#include <algorithm>

#include "platform/Platform_Files.h"
#include "platform/Platform_Image.h"
#include "resources/Background_Class.h"
#include "resources/Sprite_Class.h"
#include "support/Support_File.h"
#include "ui/UI_Debug.h"
#include "ui/UI_Dialog.h"

namespace bk {

namespace {

// Hands the input script's next line to a dialog; an `answer` line goes to on_answer.
template <class View, class OnAnswer>
void FeedScriptedInput(CRuntime& runtime, View& view, OnAnswer on_answer) {
  using platform::RDialogEvent;
  RInputEvent e;
  // Only one line is taken per call, so each idle call of a view consumes at most one line of the
  // script.
  if (!runtime.TakeScriptedInput(e)) return;
  switch (e.kind) {
    case RInputEvent::kKeyDown:
      view.Event({RDialogEvent::kKeyDown, e.a});
      break;
    case RInputEvent::kChar:
      // Each byte of the text becomes its own character event; going through unsigned char keeps
      // bytes above 127 from turning negative.
      for (unsigned char ch : e.text) view.Event({RDialogEvent::kChar, ch});
      break;
    case RInputEvent::kMouseMove:
      view.Event({RDialogEvent::kMouseMove, e.a, e.b});
      break;
    case RInputEvent::kMouseDown:
      view.Event({RDialogEvent::kMouseDown, e.a});
      break;
    case RInputEvent::kMouseUp:
      view.Event({RDialogEvent::kMouseUp, e.a});
      break;
    // Wheel lines carry no amount: up is always one step of +1 and down one step of -1.
    case RInputEvent::kWheelUp:
      view.Event({RDialogEvent::kWheel, 1});
      break;
    case RInputEvent::kWheelDown:
      view.Event({RDialogEvent::kWheel, -1});
      break;
    case RInputEvent::kClose:
      view.Event({RDialogEvent::kClose});
      break;
    // Dialogs pass the text to Finish as their answer; pages and the debug window ignore it and
    // simply finish.
    case RInputEvent::kAnswer:
      on_answer(e.text);
      break;
    default:
      break;
  }
}

// While the input script still has lines it drives the dialog alone: the window's own
// input (such as the pointer found over a new window) would change what it chose.
class CScriptedWindow final : public platform::IModalDialog {
 public:
  CScriptedWindow(CRuntime& runtime, platform::IModalDialog& dialog)
      : runtime_(runtime), dialog_(dialog) {}
  const TBitmap32& Frame() override { return dialog_.Frame(); }
  void Event(const platform::RDialogEvent& e) override {
    // While script lines remain, the window's own events are dropped. Frame, Done and Idle still
    // pass through, so Idle keeps feeding the script until it runs out and the player's input
    // takes over.
    if (!runtime_.ScriptedInputLeft()) dialog_.Event(e);
  }
  bool Done() const override { return dialog_.Done(); }
  void Idle() override { dialog_.Idle(); }

 private:
  CRuntime& runtime_;
  platform::IModalDialog& dialog_;
};

// Only caption, position and border reach the platform window; colour, size, delay and the stop
// rules go to the page through PageLook.
platform::RModalWindowLook WindowLook(const RWindowLook& look) {
  platform::RModalWindowLook w;
  w.caption = look.caption;
  w.x = look.x;
  w.y = look.y;
  w.border = look.border;
  return w;
}

CPageView::RLook PageLook(const RWindowLook& look) {
  CPageView::RLook p;
  p.back_color = look.back_color;
  // A width of 0 becomes 16 and 10000 becomes 4096, so a bad setting never gives an empty or huge
  // page.
  p.width = std::clamp(look.width, 16, 4096);
  p.height = std::clamp(look.height, 16, 4096);
  p.delay_ms = look.delay_ms;
  p.stop_key = look.stop_key;
  p.stop_mouse = look.stop_mouse;
  p.escape_only = look.escape_only;
  p.close_box = look.close_box;
  return p;
}

RDialogImages DialogImages(const GameResources& res, const RMessageSettings& settings) {
  RDialogImages images;
  // Zero-sized images are left out, so a missing background or sprite gives no image, and the
  // button list may end up empty.
  if (const CBackground* back = res.backgrounds.Get(settings.background))
    if (back->image.width > 0 && back->image.height > 0) images.background = back->image;
  if (const CSprite* sprite = res.sprites.Get(settings.button_sprite))
    for (const TBitmap32& image : sprite->images)
      if (image.width > 0 && image.height > 0) images.button.push_back(image);
  return images;
}

void RunPage(CDialogFamily& family, const RWindowLook& look, CPageView& view) {
  view.idle = [&family](CPageView& v) {
    FeedScriptedInput(family.runtime, v, [&v](const std::string&) { v.Finish(); });
  };
  CScriptedWindow window(family.runtime, view);
  platform::RunModalWindow(WindowLook(look), window);
}

}  // namespace

RWindowLook SplashWindowLook(const RSplashSettings& splash, const std::optional<RScreenArea>& game,
                             const std::optional<RScreenArea>& desktop, bool& adapt) {
  RWindowLook look;
  look.caption = splash.caption;
  look.x = splash.x;
  look.y = splash.y;
  look.width = splash.width;
  look.height = splash.height;
  look.border = splash.border;
  look.stop_key = splash.stop_key && splash.interrupt;
  look.stop_mouse = splash.stop_mouse && splash.interrupt;
  look.close_box = splash.close_button;
  // The game window wins over full screen; with neither, or with an unknown area, the splash's own
  // position, size and border stand.
  const std::optional<RScreenArea>& area = splash.main_window  ? game
                                           : splash.fullscreen ? desktop
                                                               : std::nullopt;
  // Example: game {10, 20, 800, 600} with main_window set gives a borderless 800x600 window at
  // (10, 20) and clears adapt. An area with w or h 0 is ignored.
  if (area && area->w > 0 && area->h > 0) {
    look.x = area->x;
    look.y = area->y;
    look.width = area->w;
    look.height = area->h;
    look.border = false;
    adapt = false;
  }
  return look;
}

std::optional<std::string> RunDialogWindow(CDialogFamily& family, const RDialog& dialog) {
  // An answer that has arrived already (a recorded session played in a window) stands.
  if (std::optional<std::string> a = family.runtime.FrontEnd().TakeAnswer()) return a;
  // A dialog's own settings replace the family's message settings as a whole, images included.
  const RMessageSettings& settings = dialog.settings ? *dialog.settings : family.message;
  CDialogView view(dialog, settings, DialogImages(family.runtime.res, settings));
  view.idle = [&family](CDialogView& v) {
    FeedScriptedInput(family.runtime, v, [&v](const std::string& a) { v.Finish(a); });
  };
  platform::RModalWindowLook look;
  look.caption = dialog.caption.empty() ? family.WindowCaption() : dialog.caption;
  look.border = settings.show_caption && dialog.border;
  look.alpha = settings.alpha;
  look.x = settings.x;
  look.y = settings.y;
  // A menu with a non-negative x takes both its x and y, even when y is negative.
  if (dialog.kind == RDialog::kMenu && dialog.x >= 0) {
    look.x = dialog.x;
    look.y = dialog.y;
  }
  CScriptedWindow window(family.runtime, view);
  if (!platform::RunModalWindow(look, window)) return std::nullopt;
  // The answer is read only after the window loop has returned.
  return view.Answer();
}

void ShowTextWindow(CDialogFamily& family, const RWindowLook& look, const std::string& text) {
  CPageView view(PageLook(look), text);
  RunPage(family, look, view);
}

void RunDebugWindow(CDialogFamily& family, CDebugger& debugger,
                    const std::function<void(const std::string&)>& add) {
  CDebugView view(debugger, add, [&debugger](size_t i) { debugger.RemoveWatch(i); });
  view.idle = [&family](CDebugView& v) {
    FeedScriptedInput(family.runtime, v, [&v](const std::string&) { v.Finish(); });
  };
  RWindowLook look;
  look.caption = "Debug: " + family.WindowCaption();
  CScriptedWindow window(family.runtime, view);
  platform::RunModalWindow(WindowLook(look), window);
}

void ShowImageWindow(CDialogFamily& family, const RWindowLook& look, const std::string& file,
                     bool adapt, bool scale) {
  std::optional<TBitmap32> image;
  if (std::optional<std::filesystem::path> path = platform::GameFilePath(file)) {
    if (std::optional<std::string> bytes = ReadWholeFile(*path)) {
      const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()),
                                          bytes->size());
      // decode_image is tried first; only when it fails are the same bytes given to
      // DecodeBitmapFile.
      TBitmap32 png;
      // The same bounded reader as images added to the game: a header declaring far more
      // pixels than the file could hold is refused before any memory is taken.
      if (decode_image(data, png.width, png.height, png.pixels))
        image = std::move(png);
      else
        image = DecodeBitmapFile(data);
    }
  }
  // A missing path, an unreadable file and bytes neither reader accepts all end in the same
  // message.
  if (!image) {
    family.runtime.ShowMessageDialog("Cannot show the image " + file);
    return;
  }
  RWindowLook sized = look;
  // The size is clamped later by PageLook, so an 8x8 image gives a 16x16 page.
  if (adapt) {
    sized.width = image->width;
    sized.height = image->height;
  }
  CPageView view(PageLook(sized), *image, scale);
  RunPage(family, sized, view);
}

}  // namespace bk
