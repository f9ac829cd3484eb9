/*
 * Reads and writes the game settings, the game information and the library init code, and maps
 * settings codes to display values. Settings and game information are each a version integer
 * followed by a compressed block whose fields come in a fixed order that the writer repeats. The
 * init code is a version, a count and that many strings, uncompressed. Each reader returns false
 * only on a version mismatch.
 */
#include "resources/Game_Settings.h"

namespace bk {

bool ReadGameSettings(CStream& stream, GameSettings& s) {
  // Resetting first leaves the bar images empty when the progress bar flag is off, rather than
  // keeping them from an earlier read.
  s = GameSettings();
  if (stream.ReadInteger() != kSettingsVersion) return false;
  // Every later field comes from the decompressed block in exactly the order WriteGameSettings
  // writes it, so adding or moving a field means changing both functions the same way.
  CStream b = stream.ReadCompressedStream();
  s.Fullscreen = b.ReadBoolean();
  s.Interpolate = b.ReadBoolean();
  s.NoBorder = b.ReadBoolean();
  s.ShowCursor = b.ReadBoolean();
  s.Scaling = b.ReadInteger();
  s.Sizeable = b.ReadBoolean();
  s.StayOnTop = b.ReadBoolean();
  s.WindowColor = b.ReadInteger();
  s.ChangeResolution = b.ReadBoolean();
  s.ColorDepth = b.ReadInteger();
  s.Resolution = b.ReadInteger();
  s.Frequency = b.ReadInteger();
  s.NoButtons = b.ReadBoolean();
  s.VSync = b.ReadBoolean();
  s.NoScreenSaver = b.ReadBoolean();
  s.KeyF4 = b.ReadBoolean();
  s.KeyF1 = b.ReadBoolean();
  s.KeyEsc = b.ReadBoolean();
  s.KeyF5F6 = b.ReadBoolean();
  s.KeyF9 = b.ReadBoolean();
  s.CloseAsEsc = b.ReadBoolean();
  s.Priority = b.ReadInteger();
  s.FreezeOnFocusLoss = b.ReadBoolean();
  s.ShowProgressBar = b.ReadBoolean();
  // The two bar images are stored only when this flag is set; reading them without it would shift
  // every later field.
  if (s.ShowProgressBar) {
    s.BarBackImage = b.ReadBitmap();
    s.BarFrontImage = b.ReadBitmap();
  }
  s.LoadBackImage = b.ReadBitmap();
  s.LoadTransparent = b.ReadBoolean();
  s.LoadAlpha = b.ReadInteger();
  s.ScaleProgressBar = b.ReadBoolean();
  s.DisplayErrors = b.ReadBoolean();
  s.WriteErrors = b.ReadBoolean();
  s.AbortOnErrors = b.ReadBoolean();
  s.UninitializedAsZero = b.ReadBoolean();
  return true;
}

void WriteGameSettings(CStream& stream, const GameSettings& s) {
  CStream b;
  b.WriteBoolean(s.Fullscreen);
  b.WriteBoolean(s.Interpolate);
  b.WriteBoolean(s.NoBorder);
  b.WriteBoolean(s.ShowCursor);
  b.WriteInteger(s.Scaling);
  b.WriteBoolean(s.Sizeable);
  b.WriteBoolean(s.StayOnTop);
  b.WriteInteger(s.WindowColor);
  b.WriteBoolean(s.ChangeResolution);
  b.WriteInteger(s.ColorDepth);
  b.WriteInteger(s.Resolution);
  b.WriteInteger(s.Frequency);
  b.WriteBoolean(s.NoButtons);
  b.WriteBoolean(s.VSync);
  b.WriteBoolean(s.NoScreenSaver);
  b.WriteBoolean(s.KeyF4);
  b.WriteBoolean(s.KeyF1);
  b.WriteBoolean(s.KeyEsc);
  b.WriteBoolean(s.KeyF5F6);
  b.WriteBoolean(s.KeyF9);
  b.WriteBoolean(s.CloseAsEsc);
  b.WriteInteger(s.Priority);
  b.WriteBoolean(s.FreezeOnFocusLoss);
  b.WriteBoolean(s.ShowProgressBar);
  // This condition must match the one in ReadGameSettings, or the reader's fields would fall out
  // of step.
  if (s.ShowProgressBar) {
    b.WriteBitmap(s.BarBackImage ? &*s.BarBackImage : nullptr);
    b.WriteBitmap(s.BarFrontImage ? &*s.BarFrontImage : nullptr);
  }
  b.WriteBitmap(s.LoadBackImage ? &*s.LoadBackImage : nullptr);
  b.WriteBoolean(s.LoadTransparent);
  b.WriteInteger(s.LoadAlpha);
  b.WriteBoolean(s.ScaleProgressBar);
  b.WriteBoolean(s.DisplayErrors);
  b.WriteBoolean(s.WriteErrors);
  b.WriteBoolean(s.AbortOnErrors);
  b.WriteBoolean(s.UninitializedAsZero);
  // The version sits outside the compressed block, so the reader can reject a wrong version before
  // decompressing.
  stream.WriteInteger(kSettingsVersion);
  stream.WriteCompressedStream(b);
}

// Code 1 gives 16 bits and code 2 gives 32; any other code, 0 included, gives -1.
int32_t SettingsColorDepthBits(int32_t code) {
  switch (code) {
    case 1:
      return 16;
    case 2:
      return 32;
    default:
      return -1;
  }
}

// Codes count from 1, so code 3 picks index 2, giving 800 by 600; codes outside 1..6 set both
// sizes to -1.
void SettingsResolutionSize(int32_t code, int32_t& width, int32_t& height) {
  static constexpr int32_t kSizes[][2] = {{320, 240},  {640, 480},   {800, 600},
                                          {1024, 768}, {1280, 1024}, {1600, 1200}};
  if (code >= 1 && code <= 6) {
    width = kSizes[code - 1][0];
    height = kSizes[code - 1][1];
  } else {
    width = height = -1;
  }
}

// Code 2 gives 70 Hz; codes outside 1..5, including 0, give -1.
int32_t SettingsFrequencyHz(int32_t code) {
  static constexpr int32_t kRates[] = {60, 70, 85, 100, 120};
  return code >= 1 && code <= 5 ? kRates[code - 1] : -1;
}

// Unlike the settings reader, info is not reset, so on a false return it keeps its earlier values.
bool ReadGameInformation(CStream& body, GameInformation& info) {
  if (body.ReadInteger() != kGameInformationVersion) return false;
  CStream s = body.ReadCompressedStream();
  info.background_color = s.ReadInteger();
  info.in_game_window = s.ReadBoolean();
  info.caption = s.ReadString();
  info.left = s.ReadInteger();
  info.top = s.ReadInteger();
  info.width = s.ReadInteger();
  info.height = s.ReadInteger();
  info.show_border = s.ReadBoolean();
  info.sizeable = s.ReadBoolean();
  info.stay_on_top = s.ReadBoolean();
  info.pause_game = s.ReadBoolean();
  // The help text is a nested stream rather than a string record, so its bytes are copied as they
  // are, with the stream's size as the length.
  CStream text = s.ReadStream();
  info.text.assign(reinterpret_cast<const char*>(text.Data()), text.Size());
  return true;
}

void WriteGameInformation(CStream& body, const GameInformation& info) {
  CStream s;
  s.WriteInteger(info.background_color);
  s.WriteBoolean(info.in_game_window);
  s.WriteString(info.caption);
  s.WriteInteger(info.left);
  s.WriteInteger(info.top);
  s.WriteInteger(info.width);
  s.WriteInteger(info.height);
  s.WriteBoolean(info.show_border);
  s.WriteBoolean(info.sizeable);
  s.WriteBoolean(info.stay_on_top);
  s.WriteBoolean(info.pause_game);
  s.WriteStream(CStream(reinterpret_cast<const uint8_t*>(info.text.data()), info.text.size()));
  body.WriteInteger(kGameInformationVersion);
  body.WriteCompressedStream(s);
}

bool ReadLibraryInitCode(CStream& body, std::vector<std::string>& code) {
  // Clearing before the version check leaves an empty list on a false return.
  code.clear();
  if (body.ReadInteger() != kLibraryInitVersion) return false;
  int32_t count = body.ReadCount(4);
  for (int32_t i = 0; i < count; ++i) code.push_back(body.ReadString());
  return true;
}

void WriteLibraryInitCode(CStream& body, const std::vector<std::string>& code) {
  body.WriteInteger(kLibraryInitVersion);
  // The count is written before the strings because the reader needs it to know how many strings
  // to read.
  body.WriteInteger(int32_t(code.size()));
  for (const std::string& text : code) body.WriteString(text);
}

}  // namespace bk
