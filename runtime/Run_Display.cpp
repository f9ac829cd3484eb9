// The front end of a game played in a window.
#include "runtime/Run_Display.h"

#include "graphics/Graphics_Main.h"
#include "platform/Platform_Dialogs.h"
#include "platform/Platform_System.h"
#include "runtime/Run_Main.h"

namespace bk {

CWindowFrontEnd::CWindowFrontEnd(std::unique_ptr<CGraphics> graphics)
    : CDisplayFrontEnd(std::move(graphics)) {}

IClock& CWindowFrontEnd::Clock() {
  return *g_->clock();
}

// Each platform input callback is routed to the runtime. The lambdas keep `rt` by reference, so
// the runtime must outlive these handlers while the window holds them.
void CWindowFrontEnd::Attach(CRuntime& rt) {
  RInputHandlers h;
  h.key_down = [&rt](int vk) { rt.KeyDown(vk); };
  h.key_up = [&rt](int vk) { rt.KeyUp(vk); };
  h.character = [&rt](uint8_t ch) { rt.Character(ch); };
  h.mouse_down = [&rt](int b) { rt.MouseDown(b); };
  h.mouse_up = [&rt](int b) { rt.MouseUp(b); };
  h.wheel = [&rt](int steps) { rt.Wheel(steps); };
  h.mouse_move = [&rt](int x, int y) { rt.MouseMove(x, y); };
  h.close = [&rt] { rt.CloseRequest(); };
  // Focus changes are kept on the front end itself rather than passed to the runtime.
  h.focus = [this](bool focused) { active_ = focused; };
  g_->platform_window()->set_input_handlers(std::move(h));
}

void CWindowFrontEnd::PumpEvents() {
  g_->platform_window()->pump_events();
}

RJoystickState CWindowFrontEnd::Joystick(int id) {
  return g_->platform_window()->joystick(id);
}

// Messages and questions use the window's current caption as their title; ShowInformation takes
// its own.
void CWindowFrontEnd::ShowMessage(const std::string& text) {
  platform::ShowMessageBox(g_->window.caption(), text);
}

bool CWindowFrontEnd::AskQuestion(const std::string& text) {
  return platform::AskYesNoBox(g_->window.caption(), text);
}

void CWindowFrontEnd::ShowInformation(const std::string& caption, const std::string& text) {
  platform::ShowMessageBox(caption, text);
}

void CWindowFrontEnd::OpenAddress(const std::string& address) {
  platform::OpenWithDesktop(address);
}

// Keys outside 0 to 255 count as up without asking the platform.
bool CWindowFrontEnd::KeyDirect(int32_t key) const {
  return key >= 0 && key <= 255 && key_down_now(key);
}

bool CWindowFrontEnd::NumLock() const {
  return num_lock_on();
}

void CWindowFrontEnd::SetNumLock(bool on) {
  set_num_lock(on);
}

}  // namespace bk
