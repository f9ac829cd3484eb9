/*
 * Binds six script functions to a CProgramFunctions object that arrives as each call's data
 * pointer; every wrapper unpacks its arguments and forwards to a member. The clipboard and
 * window-handle members first ask SystemWindow for a visible platform window and use it when there
 * is one. Otherwise they fall back to a private string held in the object.
 */
#include "system/Function_Application.h"

#include "graphics/Graphics_Main.h"
#include "platform/Platform_System.h"
#include "script/Code_Function.h"

namespace bk {

namespace {

// Valid only for calls registered through Register, which passes this object as the data of every
// row.
CProgramFunctions& Program(const RFunctionCall& c) {
  return *static_cast<CProgramFunctions*>(c.data);
}

void F_window_handle(const RFunctionCall& c, RValue& r) {
  r.SetReal(double(Program(c).WindowHandle()));
}
void F_set_program_priority(const RFunctionCall& c, RValue&) {
  platform::SetPriorityClass(RoundInt32(c.args[0].Real()));
}
void F_set_application_title(const RFunctionCall& c, RValue&) {
  // A non-string argument leaves the title unchanged without an error.
  if (c.args[0].IsString()) Program(c).SetTitle(c.args[0].ToStdString());
}
void F_clipboard_has_text(const RFunctionCall& c, RValue& r) {
  r.SetBool(Program(c).ClipboardHasText());
}
void F_clipboard_get_text(const RFunctionCall& c, RValue& r) {
  r.SetString(Program(c).ClipboardText());
}
void F_clipboard_set_text(const RFunctionCall& c, RValue&) {
  Program(c).SetClipboardText(c.args[0].ToStdString());
}

constexpr RFunctionRow kProgramRows[] = {
    {"window_handle", 0, F_window_handle},
    {"set_program_priority", 1, F_set_program_priority},
    {"set_application_title", 1, F_set_application_title},
    {"clipboard_has_text", 0, F_clipboard_has_text},
    {"clipboard_get_text", 0, F_clipboard_get_text},
    {"clipboard_set_text", 1, F_clipboard_set_text},
};

}  // namespace

void CProgramFunctions::Register(ScriptState& state) {
  RegisterFunctions(state, kProgramRows, this);
}

IWindow* CProgramFunctions::SystemWindow() const {
  CGraphics* g = runtime_.FrontEnd().Graphics();
  IWindow* w = g ? g->platform_window() : nullptr;
  // A headless window counts as none, so a headless run reports handle 0 and never reaches the
  // system clipboard.
  return w && !w->headless() ? w : nullptr;
}

bool CProgramFunctions::ClipboardHasText() const {
  if (IWindow* w = SystemWindow()) return w->clipboard_has_text();
  // An empty private text reads as no text, even right after setting the clipboard to an empty
  // string.
  return private_has_text_ && !private_clipboard_.empty();
}

std::string CProgramFunctions::ClipboardText() const {
  if (IWindow* w = SystemWindow()) return w->clipboard_text();
  return private_clipboard_;
}

void CProgramFunctions::SetClipboardText(const std::string& text) {
  if (IWindow* w = SystemWindow()) {
    w->set_clipboard_text(text);
    return;
  }
  private_clipboard_ = text;
  private_has_text_ = true;
}

uint64_t CProgramFunctions::WindowHandle() const {
  IWindow* w = SystemWindow();
  return w ? w->native_handle() : 0;
}

}  // namespace bk
