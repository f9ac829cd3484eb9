// General MIDI playback through the fluidsynth library and a General MIDI sound font. The
// library is looked up at run time: without it (or without a sound font) MIDI sounds are
// rejected like any other undecodable data. Each playing MIDI sound gets its own synthesiser
// driven by the samples it renders, so playback follows the mixer's clock exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bk::platform {

struct RFluidApi;
class CMidiStream;

class CMidiLibrary {
 public:
  // sound_font: the font file to load; empty picks the first General MIDI font installed.
  explicit CMidiLibrary(std::string sound_font = {}, int32_t rate = 44100);
  ~CMidiLibrary();
  CMidiLibrary(const CMidiLibrary&) = delete;
  CMidiLibrary& operator=(const CMidiLibrary&) = delete;

  // Loads the library and the font on first use; false when either is missing.
  bool Available();
  // A synthesiser playing the MIDI file (a standard MIDI file or one wrapped in RIFF),
  // or null when it cannot be played.
  std::unique_ptr<CMidiStream> Start(std::span<const uint8_t> midi, bool loop, double tempo);

 private:
  std::string font_;
  int32_t rate_;
  bool tried_ = false;
  std::unique_ptr<RFluidApi> api_;
  void* keeper_settings_ = nullptr;  // a synthesiser that keeps the font's samples cached
  void* keeper_ = nullptr;
};

class CMidiStream {
 public:
  ~CMidiStream();
  // Adds frames of stereo output to lr; false once the song and its release tail are over.
  bool Render(float* lr, int32_t frames);
  void SetTempo(double factor);

 private:
  friend class CMidiLibrary;
  CMidiStream() = default;
  const RFluidApi* api_ = nullptr;
  void* settings_ = nullptr;
  void* synth_ = nullptr;
  void* player_ = nullptr;
  int64_t tail_ = -1;  // frames still rendered after the song ended; -1 while it plays
  int32_t rate_ = 44100;
  std::vector<float> left_, right_;
};

// The installed General MIDI sound font, or the empty string.
std::string DefaultSoundFont();

}  // namespace bk::platform
