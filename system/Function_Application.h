// Thin wrappers over the platform for the running program: the window's system handle, the
// process priority, the application title and the clipboard. A run with a visible window
// uses the system clipboard; a headless run has a clipboard of its own that lives as long
// as the family, so it never reads or changes the desktop's.
#pragma once

#include <string>

#include "runtime/Run_Main.h"

namespace bk {

class CProgramFunctions final : public IRuntimeFamily {
 public:
  // title: the application title (message boxes and the error window use it); may be null.
  CProgramFunctions(CRuntime& runtime, std::string* title) : runtime_(runtime), title_(title) {}
  void Register(ScriptState& state);

  bool ClipboardHasText() const;
  std::string ClipboardText() const;
  void SetClipboardText(const std::string& text);
  uint64_t WindowHandle() const;
  void SetTitle(const std::string& title) {
    if (title_) *title_ = title;
  }

 private:
  // The system window, or null when headless or without a display.
  IWindow* SystemWindow() const;
  CRuntime& runtime_;
  std::string* title_;
  std::string private_clipboard_;
  bool private_has_text_ = false;
};

}  // namespace bk
