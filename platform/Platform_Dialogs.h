// Message boxes and the loading window. Headless, nothing is shown: messages go to the
// stream the caller names and questions take their default answer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "support/Support_Bitmap.h"

namespace bk::platform {

// A modal message box with an OK button.
void ShowMessageBox(const std::string& caption, const std::string& text);
// A modal question with Yes and No buttons; true for Yes.
bool AskYesNoBox(const std::string& caption, const std::string& text);

// The error dialog: the accumulated error text with the buttons Ignore (offered only when
// allow_ignore), Abort, Copy and Clear. Returns the button chosen; closing the dialog
// counts as Abort.
enum class ErrorDialogButton { kIgnore, kAbort, kCopy, kClear };
ErrorDialogButton ShowErrorDialog(const std::string& caption, const std::string& text,
                                  bool allow_ignore);
// Puts text on the clipboard.
void CopyToClipboard(const std::string& text);

// Input to a modal window drawn by the runner: key codes are Windows virtual-key codes,
// characters bytes of the game's 8-bit text, positions client pixels, buttons 1 left,
// 2 right, 3 middle, wheel steps positive away from the user.
struct RDialogEvent {
  enum Kind { kKeyDown, kChar, kMouseMove, kMouseDown, kMouseUp, kWheel, kClose } kind = kClose;
  int a = 0, b = 0;
};

// A modal window's contents: it draws itself into a bitmap and takes the window's input.
class IModalDialog {
 public:
  virtual ~IModalDialog() = default;
  // What the window shows now; its size at the first call sets the window's.
  virtual const TBitmap32& Frame() = 0;
  virtual void Event(const RDialogEvent& e) = 0;
  virtual bool Done() const = 0;
  // Called once a round of the window's loop, before it draws (timers, scripted input).
  virtual void Idle() {}
};

struct RModalWindowLook {
  std::string caption;
  int x = -1, y = -1;  // -1 centred on the screen
  bool border = true;
  double alpha = 1.0;
};

// Runs a window for the dialog until it is done; the rest of the program waits. Other
// windows' input is dropped meanwhile. False when no window could be made (the dialog is
// then not done).
bool RunModalWindow(const RModalWindowLook& look, IModalDialog& dialog);

// What the loading window shows: its images and how the bar looks.
struct LoadWindowLook {
  std::optional<TBitmap32> back_image;  // the window's background; its size sets the window's
  std::optional<TBitmap32> bar_back;    // the empty bar
  std::optional<TBitmap32> bar_front;   // the full bar
  bool transparent = false;             // the back image's bottom-left colour shows through
  int alpha = 255;                      // below 255 the window is see-through
  bool show_bar = true;
  bool scale_bar = true;  // stretch the full bar; false cuts it
  bool show_text = false;
};

// The geometry of the loading window, computed without a window so it can be tested.
struct LoadWindowLayout {
  int client_width = 332;
  int client_height = 92;
  int bar_left = 24;
  int bar_top = 0;
  int bar_width = 0;
  int bar_height = 16;
};
LoadWindowLayout LayoutLoadWindow(const LoadWindowLook& look);
// The width of the full bar for a percentage, rounded half to even.
int LoadBarFullWidth(int percent, int empty_width);

// A small borderless window centred on the screen, with a progress bar and a stage text.
class LoadWindow {
 public:
  virtual ~LoadWindow() = default;
  virtual void SetProgress(int percent, const std::string& text) = 0;
  virtual void Hide() = 0;
};
// Nothing on screen when headless or when no window can be made.
std::unique_ptr<LoadWindow> ShowLoadWindow(LoadWindowLook look, bool headless);

}  // namespace bk::platform
