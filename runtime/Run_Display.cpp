// The played game's front end.
#include "runtime/Run_Display.h"

#include "graphics/Graphics_Main.h"
#include "platform/Platform_Dialogs.h"

namespace bk {

void CGameDisplay::Attach(CRuntime& rt) {
  RInputHandlers h;
  h.key_down = [&rt](int vk) { rt.KeyDown(vk); };
  h.key_up = [&rt](int vk) { rt.KeyUp(vk); };
  h.character = [&rt](uint8_t ch) { rt.Character(ch); };
  h.mouse_down = [&rt](int b) { rt.MouseDown(b); };
  h.mouse_up = [&rt](int b) { rt.MouseUp(b); };
  h.wheel = [&rt](int steps) { rt.Wheel(steps); };
  h.mouse_move = [&rt](int x, int y) { rt.MouseMove(x, y); };
  h.close = [&rt] { rt.CloseRequest(); };
  h.focus = [this](bool focused) { active_ = focused; };
  device_->SetInputHandlers(std::move(h));
}

void CGameDisplay::ShowMessage(const std::string& text) {
  platform::ShowMessageBox(device_->Caption(), text);
}

bool CGameDisplay::AskQuestion(const std::string& text) {
  return platform::AskYesNoBox(device_->Caption(), text);
}

void CGameDisplay::ShowInformation(const std::string& text) {
  platform::ShowMessageBox(game_.resources.game_information.caption, text);
}

void CGameDisplay::ShowCursor(bool show) {
  device_->Graphics().window.set_cursor(show ? kCursorDefault : kCursorNone);
}

}  // namespace bk
