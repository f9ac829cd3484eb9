// GameSettings: the settings block of the game file, read once at start and read-only after.
// Also the two small settings-like body sections: the game information and the library
// initialisation code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Support_Stream.h"

namespace bk {

struct GameSettings {
  bool Fullscreen = false;
  bool Interpolate = false;
  bool NoBorder = false;
  bool ShowCursor = true;
  int32_t Scaling = 100;
  bool Sizeable = false;
  bool StayOnTop = false;
  int32_t WindowColor = 0xFFFFFF;
  bool ChangeResolution = false;
  int32_t ColorDepth = 0;
  int32_t Resolution = 0;
  int32_t Frequency = 0;
  bool NoButtons = false;
  bool VSync = false;
  bool NoScreenSaver = true;
  bool KeyF4 = true;
  bool KeyF1 = true;
  bool KeyEsc = true;
  bool KeyF5F6 = true;
  bool KeyF9 = true;
  bool CloseAsEsc = true;
  int32_t Priority = 0;
  bool FreezeOnFocusLoss = false;
  bool ShowProgressBar = true;
  std::optional<TBitmap32> BarBackImage;   // stored only when ShowProgressBar
  std::optional<TBitmap32> BarFrontImage;  // stored only when ShowProgressBar
  std::optional<TBitmap32> LoadBackImage;
  bool LoadTransparent = false;
  int32_t LoadAlpha = 255;
  bool ScaleProgressBar = true;
  bool DisplayErrors = true;
  bool WriteErrors = false;
  bool AbortOnErrors = false;
  bool UninitializedAsZero = false;
};

constexpr int32_t kSettingsVersion = 800;

// Reads the version and the compressed block. Returns false for a wrong version; a block
// that is cut short throws StreamError. The record is reset to its defaults first.
bool ReadGameSettings(CStream& stream, GameSettings& settings);
void WriteGameSettings(CStream& stream, const GameSettings& settings);

// The display mode the settings ask for; -1 means no change.
int32_t SettingsColorDepthBits(int32_t code);
void SettingsResolutionSize(int32_t code, int32_t& width, int32_t& height);
int32_t SettingsFrequencyHz(int32_t code);

// The game information section.
struct GameInformation {
  int32_t background_color = 0xFFFFE1;
  bool in_game_window = false;
  std::string caption = "Game Information";
  int32_t left = -1;
  int32_t top = -1;
  int32_t width = 600;
  int32_t height = 400;
  bool show_border = true;
  bool sizeable = true;
  bool stay_on_top = false;
  bool pause_game = true;
  std::string text;  // rich text
};

constexpr int32_t kGameInformationVersion = 800;
bool ReadGameInformation(CStream& body, GameInformation& info);
void WriteGameInformation(CStream& body, const GameInformation& info);

// The library initialisation code section: one code text per action library.
constexpr int32_t kLibraryInitVersion = 500;
bool ReadLibraryInitCode(CStream& body, std::vector<std::string>& code);
void WriteLibraryInitCode(CStream& body, const std::vector<std::string>& code);

}  // namespace bk
