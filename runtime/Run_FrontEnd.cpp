// The front ends' shared drawing side and the headless front end.
#include "runtime/Run_FrontEnd.h"

#include <fstream>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Video.h"
#include "resources/Game_Settings.h"
#include "runtime/Run_Main.h"
#include "script/Function_Misc.h"

namespace bk {

namespace {
// How often a waiting window looks at its input.
constexpr int64_t kWaitPollMicroseconds = 50000;
}  // namespace

// Pumps once before the first check, so input already queued can satisfy done() without any sleep.
// This version ignores next_scripted and returns only once done() holds, so its result is always
// true.
bool IGameFrontEnd::WaitForInput(IClock& clock, const std::function<bool()>& done,
                                 const std::function<bool()>& /*next_scripted*/) {
  PumpEvents();
  while (!done()) {
    clock.sleep_us(kWaitPollMicroseconds);
    PumpEvents();
  }
  return true;
}

// ---------------------------------------------------------------- drawing

RDisplaySettings DisplaySettingsOf(const GameSettings& gs) {
  RDisplaySettings settings;
  settings.fullscreen = gs.Fullscreen;
  settings.interpolate = gs.Interpolate;
  settings.no_border = gs.NoBorder;
  settings.no_buttons = gs.NoButtons;
  settings.sizeable = gs.Sizeable;
  settings.stay_on_top = gs.StayOnTop;
  settings.scaling = gs.Scaling;
  settings.window_color = gs.WindowColor;
  settings.vsync = gs.VSync;
  return settings;
}

// The two stages run in order and stop at the first failure, returning null with error filled by
// whichever call failed. The caption and cursor are set only on a device that started.
std::unique_ptr<CGraphics> CDisplayFrontEnd::OpenGraphics(const RDisplaySettings& settings,
                                                          const std::string& caption,
                                                          bool offscreen, bool show_cursor,
                                                          std::string& error) {
  RPlatformOptions options;
  options.headless = offscreen;
  options.caption = caption;
  auto graphics = std::make_unique<CGraphics>();
  if (!graphics->open(options, error)) return nullptr;
  if (!graphics->start_display(settings, error)) return nullptr;
  graphics->window.set_caption(caption);
  graphics->window.set_cursor(show_cursor ? kCursorDefault : kCursorNone);
  return graphics;
}

CDisplayFrontEnd::CDisplayFrontEnd(std::unique_ptr<CGraphics> graphics) : g_(std::move(graphics)) {}

// The device is closed only when one was given; a headless front end built without graphics has
// nothing to close.
CDisplayFrontEnd::~CDisplayFrontEnd() {
  if (g_) g_->close();
}

void CDisplayFrontEnd::SetRoomSize(int /*w*/, int /*h*/, bool show) {
  // The room drawing sets the region and the back buffer; here the window is only shown.
  if (g_ && show) g_->window.set_visible(true);
}

void CDisplayFrontEnd::SetCaption(const std::string& caption) {
  // The caption is compared first so that setting the same text every step does not touch the
  // window.
  if (g_ && caption != g_->window.caption()) g_->window.set_caption(caption);
}

void CDisplayFrontEnd::Present() {
  if (g_) g_->device.present();
}

// Captures the whole back buffer at its current size and writes it as PNG; false if the capture,
// the encoding or the file write fails.
bool CDisplayFrontEnd::SaveScreenshot(const std::string& path) {
  if (!g_) return false;
  auto image = g_->device.capture_screen(0, 0, g_->device.backbuffer_width(),
                                         g_->device.backbuffer_height());
  if (!image) return false;
  std::vector<uint8_t> png = encode_png(image->width, image->height, image->pixels.data());
  if (png.empty()) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return bool(out);
}

void CDisplayFrontEnd::ToggleFullscreen() {
  if (g_) g_->window.set_fullscreen(!g_->window.fullscreen());
}

// Two stages: the client position is scaled into the drawing region by the window and region sizes
// and the region scale, then mapped through the mouse regions to the room. Without a device the
// base class copies the position unchanged.
void CDisplayFrontEnd::ClientToRoom(int cx, int cy, double& rx, double& ry) {
  if (!g_) {
    IGameFrontEnd::ClientToRoom(cx, cy, rx, ry);
    return;
  }
  int x = cx, y = cy;
  client_to_region(cx, cy, g_->window.width(), g_->window.height(), g_->window.region_width(),
                   g_->window.region_height(), g_->window.region_scale(), x, y);
  // Starting from the region position means that whatever region_to_room_any does not write stays
  // the region position.
  int ox = x, oy = y;
  region_to_room_any(g_->window.mouse_regions(), x, y, ox, oy);
  rx = ox;
  ry = oy;
}

void CDisplayFrontEnd::ShowCursor(bool show) {
  if (g_) g_->window.set_cursor(show ? kCursorDefault : kCursorNone);
}

// ---------------------------------------------------------------- headless

CHeadlessFrontEnd::CHeadlessFrontEnd() : CDisplayFrontEnd(nullptr) {}

CHeadlessFrontEnd::CHeadlessFrontEnd(std::unique_ptr<CGraphics> graphics)
    : CDisplayFrontEnd(std::move(graphics)) {}

CHeadlessFrontEnd::~CHeadlessFrontEnd() = default;

void CHeadlessFrontEnd::Print(const std::string& text) {
  // Text is dropped until Attach has given a runtime.
  if (runtime_) runtime_->Print(text);
}

// Answers are taken first in, first out, in the order the input script's answer lines were
// applied.
std::optional<std::string> CDisplayFrontEnd::TakeAnswer() {
  if (answers_.empty()) return std::nullopt;
  std::string a = std::move(answers_.front());
  answers_.erase(answers_.begin());
  return a;
}

void CHeadlessFrontEnd::ShowMessage(const std::string& text) {
  Print(text);
}

// With no answer waiting this gives no, unlike the base default of yes. A numeric answer counts as
// yes from 0.5 up, so "1" is yes and "0.4" is no; otherwise only "yes", "Yes" and "true" are yes.
bool CHeadlessFrontEnd::AskQuestion(const std::string& text) {
  Print(text);
  const std::optional<std::string> a = TakeAnswer();
  if (!a) return false;
  double v = 0;
  if (StringToReal(*a, v)) return v >= 0.5;
  return *a == "yes" || *a == "Yes" || *a == "true";
}

std::optional<std::string> CHeadlessFrontEnd::AskText(const std::string& text) {
  Print(text);
  return TakeAnswer();
}

void CHeadlessFrontEnd::ShowInformation(const std::string& /*caption*/, const std::string& text) {
  Print(text);
}

void CHeadlessFrontEnd::OpenAddress(const std::string& address) {
  Print(address);
}

void CHeadlessFrontEnd::KeyChanged(int32_t key, bool down) {
  // Codes outside 0 to 255 are ignored, matching the 256 entries of keys_; these are raw codes,
  // before the runtime's key map.
  if (key >= 0 && key <= 255) keys_[size_t(key)] = down;
}

bool CHeadlessFrontEnd::KeyDirect(int32_t key) const {
  return key >= 0 && key <= 255 && keys_[size_t(key)];
}

// No clock and no window: each pass applies one more script line. False when the script runs out
// before done() holds.
bool CHeadlessFrontEnd::WaitForInput(IClock& /*clock*/, const std::function<bool()>& done,
                                     const std::function<bool()>& next_scripted) {
  while (!done())
    if (!next_scripted()) return false;
  return true;
}

}  // namespace bk
