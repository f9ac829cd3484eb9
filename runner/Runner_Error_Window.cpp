/*
 * Loops the platform error dialog over the caller's error text; Copy and Clear act on that text in
 * place and show the dialog again.
 */
#include "runner/Runner_Error_Window.h"

#include "platform/Platform_Dialogs.h"

namespace bk {

IErrorWindow::Choice CErrorWindow::Show(std::string& message_area, bool fatal) {
  for (;;) {
    // Ignore is offered only when fatal is false.
    switch (platform::ShowErrorDialog(caption_, message_area, !fatal)) {
      case platform::ErrorDialogButton::kIgnore:
        return kIgnore;
      case platform::ErrorDialogButton::kAbort:
        return kAbort;
      case platform::ErrorDialogButton::kCopy:
        platform::CopyToClipboard(message_area);
        break;
      case platform::ErrorDialogButton::kClear:
        message_area.clear();
        break;
    }
  }
}

}  // namespace bk
