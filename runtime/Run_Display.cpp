// The played game's front end.
#include "runtime/Run_Display.h"

#include <cmath>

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

void CGameDisplay::DrawInstanceSprite(const CInstance& inst) {
  const CSprite* s = inst.Sprite();
  if (!s || s->ImageCount() == 0) return;
  device_->DrawImage(inst.sprite_index, s->images, s->origin_x, s->origin_y,
                     int(std::floor(inst.image_index)), inst.x, inst.y, inst.image_xscale,
                     inst.image_yscale, inst.image_angle, int(inst.image_blend), inst.image_alpha);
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

}  // namespace bk
