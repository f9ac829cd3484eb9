// Showing the family's dialogs and pages in windows of their own. While one is open the
// game waits; the input script's lines that come meanwhile drive it (an `answer` line
// answers it at once), so windowed runs can be scripted too.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/UI_Family.h"

namespace bk {

class CDebugger;

struct RWindowLook {
  std::string caption;
  int32_t back_color = 0xFFFFFF;
  int32_t x = -1, y = -1;
  int32_t width = 640, height = 480;
  bool border = true;
  int32_t delay_ms = 0;  // 0 or less: until the player ends it
  bool stop_key = true, stop_mouse = true;
  bool escape_only = false;
  bool close_box = true;  // the close box ends it
};

struct RScreenArea {
  int x = 0, y = 0, w = 0, h = 0;
};
// The window of a splash screen as the settings place it. Shown in the game window, it lies
// without a border over the game window's client area; in full screen over the whole
// desktop (each only where that area is known). `adapt` (the window takes an image's size)
// is cleared when the area is fixed that way.
RWindowLook SplashWindowLook(const RSplashSettings& splash, const std::optional<RScreenArea>& game,
                             const std::optional<RScreenArea>& desktop, bool& adapt);

// The dialog's answer; nothing when it was cancelled (or no window could be shown).
std::optional<std::string> RunDialogWindow(CDialogFamily& family, const RDialog& dialog);
void ShowTextWindow(CDialogFamily& family, const RWindowLook& look, const std::string& text);
// An image file (PNG or Windows bitmap); a file that cannot be read shows a message.
void ShowImageWindow(CDialogFamily& family, const RWindowLook& look, const std::string& file,
                     bool adapt, bool scale);

// The debug window, until the player closes it; `add` adds a watch.
void RunDebugWindow(CDialogFamily& family, CDebugger& debugger,
                    const std::function<void(const std::string&)>& add);

}  // namespace bk
