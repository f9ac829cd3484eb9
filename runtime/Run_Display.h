// The front end of a game played in a window: the window and its drawing device, the
// platform's message boxes, and the keyboard and joysticks as the hardware has them.
#pragma once

#include <memory>
#include <string>

#include "runtime/Run_FrontEnd.h"

namespace bk {

class CWindowFrontEnd final : public CDisplayFrontEnd {
 public:
  // `graphics` comes from OpenGraphics, not offscreen.
  explicit CWindowFrontEnd(std::unique_ptr<CGraphics> graphics);

  // The window's own clock: a windowed run paces its steps with it.
  IClock& Clock();
  // Routes the window's input to the runtime.
  void Attach(CRuntime& runtime) override;
  void PumpEvents() override;
  bool WindowActive() const override { return active_; }
  RJoystickState Joystick(int id) override;
  void ShowMessage(const std::string& text) override;
  bool AskQuestion(const std::string& text) override;
  void ShowInformation(const std::string& caption, const std::string& text) override;
  void OpenAddress(const std::string& address) override;
  bool KeyDirect(int32_t key) const override;
  bool NumLock() const override;
  void SetNumLock(bool on) override;

 private:
  bool active_ = true;
};

}  // namespace bk
