// What a running game needs from the outside world besides the clock: the window and the
// drawing, the dialogs, and the keyboard as the hardware has it. The runtime is given one
// front end and never asks which kind it has. A window front end shows real dialogs and
// reads the hardware; a headless front end prints dialogs on the game's output, answers
// them from the input script and keeps the key states the script sets, and draws offscreen
// when it has a drawing device.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform_Clock.h"
#include "platform/Platform_Window.h"

namespace bk {

class CGraphics;
class CRuntime;
struct GameSettings;
struct RDisplaySettings;

// Every member has a harmless default: no drawing, dialogs that show nothing and take their
// default answers, no keys down, and waits that pump the (absent) window.
class IGameFrontEnd {
 public:
  virtual ~IGameFrontEnd() = default;
  // The runtime the front end serves; called when the runtime is given the front end.
  virtual void Attach(CRuntime& /*runtime*/) {}
  virtual void PumpEvents() {}
  virtual bool WindowActive() const { return true; }
  // The window and drawing region take the room's size; `show` makes the window visible.
  virtual void SetRoomSize(int /*w*/, int /*h*/, bool /*show*/) {}
  virtual void SetCaption(const std::string& /*caption*/) {}
  virtual void Present() {}
  virtual bool SaveScreenshot(const std::string& /*path*/) { return false; }
  virtual void ToggleFullscreen() {}
  // The graphics state the drawing functions draw with; null without a drawing device.
  virtual CGraphics* Graphics() { return nullptr; }
  // Joystick 1 or 2 of the window.
  virtual RJoystickState Joystick(int /*id*/) { return {}; }
  // Window client position to room position.
  virtual void ClientToRoom(int cx, int cy, double& rx, double& ry) {
    rx = cx;
    ry = cy;
  }
  // Shows or hides the system's mouse cursor over the window.
  virtual void ShowCursor(bool /*show*/) {}

  // ---- dialogs ----
  virtual void ShowMessage(const std::string& /*text*/) {}
  // Yes (true) or no.
  virtual bool AskQuestion(const std::string& /*text*/) { return true; }
  // The text typed in answer; none keeps the caller's default.
  virtual std::optional<std::string> AskText(const std::string& /*text*/) { return std::nullopt; }
  // The game information window.
  virtual void ShowInformation(const std::string& /*caption*/, const std::string& /*text*/) {}
  // A web address handed to the desktop.
  virtual void OpenAddress(const std::string& /*address*/) {}
  // The answer lines of the input script, in their order, for the dialogs that ask.
  virtual void AddAnswer(const std::string& /*answer*/) {}
  virtual std::optional<std::string> TakeAnswer() { return std::nullopt; }

  // ---- the keyboard as the hardware has it, whatever the window and the key map ----
  // Told of every key press and release the game receives.
  virtual void KeyChanged(int32_t /*key*/, bool /*down*/) {}
  virtual bool KeyDirect(int32_t /*key*/) const { return false; }
  virtual bool NumLock() const { return false; }
  virtual void SetNumLock(bool /*on*/) {}

  // Waits until done() holds. `next_scripted` applies the input script's next line and is
  // false at its end; the default pumps the window every 50 ms of `clock`. False when the
  // wait ended without done().
  virtual bool WaitForInput(IClock& clock, const std::function<bool()>& done,
                            const std::function<bool()>& next_scripted);
};

// A front end with a drawing device (or none): the one object that owns the run's graphics
// state and presents its frames.
class CDisplayFrontEnd : public IGameFrontEnd {
 public:
  // The graphics state for a game: the platform opened (offscreen or in a window), the
  // display started with `settings`, the caption and cursor set. Null with `error` set when
  // no drawing device can be made.
  static std::unique_ptr<CGraphics> OpenGraphics(const RDisplaySettings& settings,
                                                 const std::string& caption, bool offscreen,
                                                 bool show_cursor, std::string& error);

  explicit CDisplayFrontEnd(std::unique_ptr<CGraphics> graphics);
  ~CDisplayFrontEnd() override;

  CGraphics* Graphics() override { return g_.get(); }
  void SetRoomSize(int w, int h, bool show) override;
  void SetCaption(const std::string& caption) override;
  void Present() override;
  bool SaveScreenshot(const std::string& path) override;
  void ToggleFullscreen() override;
  void ClientToRoom(int cx, int cy, double& rx, double& ry) override;
  void ShowCursor(bool show) override;
  void AddAnswer(const std::string& answer) override { answers_.push_back(answer); }
  std::optional<std::string> TakeAnswer() override;

 protected:
  std::unique_ptr<CGraphics> g_;

 private:
  std::vector<std::string> answers_;
};

// The display settings of a game, converted once from its settings.
RDisplaySettings DisplaySettingsOf(const GameSettings& settings);

// A run without a window: dialogs are printed on the game's output and take the input
// script's answers (or their defaults), web addresses are printed, the keys the script
// presses are the hardware's, and waits apply the script's lines until they are met.
class CHeadlessFrontEnd final : public CDisplayFrontEnd {
 public:
  // Without a drawing device, or drawing offscreen with `graphics`.
  CHeadlessFrontEnd();
  explicit CHeadlessFrontEnd(std::unique_ptr<CGraphics> graphics);
  ~CHeadlessFrontEnd() override;

  void Attach(CRuntime& runtime) override { runtime_ = &runtime; }
  void ShowMessage(const std::string& text) override;
  bool AskQuestion(const std::string& text) override;
  std::optional<std::string> AskText(const std::string& text) override;
  void ShowInformation(const std::string& caption, const std::string& text) override;
  void OpenAddress(const std::string& address) override;
  void KeyChanged(int32_t key, bool down) override;
  bool KeyDirect(int32_t key) const override;
  bool NumLock() const override { return num_lock_; }
  void SetNumLock(bool on) override { num_lock_ = on; }
  bool WaitForInput(IClock& clock, const std::function<bool()>& done,
                    const std::function<bool()>& next_scripted) override;

 private:
  void Print(const std::string& text);

  CRuntime* runtime_ = nullptr;
  std::array<bool, 256> keys_{};
  bool num_lock_ = false;
};

}  // namespace bk
