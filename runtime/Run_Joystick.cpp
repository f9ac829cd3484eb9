// Joysticks of a windowed run: read once a step and taken into the input state as the
// input script's joystick lines would be, so a recorded session replays them headless.
#include "runtime/Run_Main.h"

namespace bk {

void CRuntime::PollJoysticks() {
  for (int32_t stick = 1; stick <= 2; ++stick) {
    const RJoystickState s = front_->Joystick(stick);
    RInputState::Joystick& last = input.polled_joysticks[size_t(stick - 1)];
    if (!s.exists && !last.exists) continue;
    // A joystick that went away reads as centred with no buttons down.
    RInputState::Joystick now;
    now.exists = s.exists;
    now.x = s.exists ? s.x : 32767;
    now.y = s.exists ? s.y : 32767;
    now.buttons = s.exists ? (s.button_bits & 0xFFFF) : 0;
    if (now.exists == last.exists && now.x == last.x && now.y == last.y &&
        now.buttons == last.buttons)
      continue;
    last = now;
    RInputEvent e;
    e.kind = RInputEvent::kJoy;
    e.a = stick;
    e.b = now.x;
    e.c = now.y;
    e.d = int32_t(now.buttons);
    RecordInput(e);
    ApplyInputEvent(e);
  }
}

}  // namespace bk
