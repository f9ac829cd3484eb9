// The front end a played game runs with: the window and drawing device, and the platform's
// message boxes. The room drawing draws through Graphics().
#pragma once

#include <memory>
#include <string>

#include "runtime/Run_Device.h"
#include "runtime/Run_Main.h"

namespace bk {

class CGameDisplay final : public IGameFrontEnd {
 public:
  CGameDisplay(const GameFile& game, std::unique_ptr<CDisplayDevice> device)
      : game_(game), device_(std::move(device)) {}

  // Routes the window's input to the runtime.
  void Attach(CRuntime& runtime);
  IClock& Clock() { return device_->Clock(); }

  void PumpEvents() override { device_->PumpEvents(); }
  bool WindowActive() const override { return active_; }
  void SetRoomSize(int w, int h, bool show) override { device_->SetRoomSize(w, h, show); }
  void SetCaption(const std::string& caption) override { device_->SetCaption(caption); }
  void Present() override { device_->Present(); }
  bool SaveScreenshot(const std::string& path) override { return device_->SaveScreenshot(path); }
  void ToggleFullscreen() override { device_->ToggleFullscreen(); }
  CGraphics* Graphics() override { return &device_->Graphics(); }
  void ClientToRoom(int cx, int cy, double& rx, double& ry) override {
    device_->ClientToRoom(cx, cy, rx, ry);
  }
  void ShowMessage(const std::string& text) override;
  bool AskQuestion(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void ShowCursor(bool show) override;

 private:
  const GameFile& game_;
  std::unique_ptr<CDisplayDevice> device_;
  bool active_ = true;
};

}  // namespace bk
