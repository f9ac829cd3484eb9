// The audio layer: decoded sounds, channels that carry volume, pan, effects and a 3-D
// position, and a mixer that plays any number of sounds at once.
//
// Time. Nothing plays by itself: the owner calls Advance(microseconds) once per game step,
// after the step has run, with the step's length. Sounds started during a step therefore
// begin at the first frame of that step's stretch of the mix.
//   - Virtual clock (no device: headless, or no device found): Advance mixes exactly the
//     frames that fall into the elapsed time at 44100 Hz, counted from the total time so
//     no fraction is ever lost. The result depends only on the calls made, never on the
//     machine, so a capture file is the same on every run.
//   - Device: the elapsed time is ignored; Advance tops the device's queue up to about
//     0.1 s, so the mix follows the sound card's own clock without a thread or a lock.
// With a capture path every mixed frame is also written to a 16-bit stereo WAV file.
//
// Levels are in hundredths of a decibel, as the game's sound functions give them:
//   - channel volume 0 (full) down to -10000 (silence), optionally ramped linearly in
//     decibels over a fade time;
//   - master volume, a gain on everything, -10000 (silence) to +1000 (+10 dB);
//   - pan: positive values attenuate the left channel by that much, negative ones the right;
//     +-10000 silence that side.
// The mixed signal is saturated to the 16-bit range on output.
//
// 3-D channels are mono: the listener stands at the origin facing +z with +x to the right
// (the classic left-handed frame); loudness falls as minimum distance / distance between
// the minimum and maximum distances, the cone attenuates off-axis, and a velocity towards
// or away from the listener shifts the pitch (speed of sound 343.3 units per second).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform_Audio_Effects.h"
#include "support/Support_Id_Table.h"

namespace bk::platform {

inline constexpr int32_t kMixRate = 44100;
inline constexpr int32_t kVolumeSilent = -10000;

struct RAudioOptions {
  bool device = false;       // open the machine's audio device
  std::string capture_path;  // write the whole mix to this WAV file
  std::string sound_font;    // General MIDI font; empty: the installed default
};

struct RVector3 {
  double x = 0, y = 0, z = 0;
};

struct R3DSettings {
  RVector3 position;
  RVector3 velocity;
  double min_distance = 1;
  double max_distance = 1e9;
  RVector3 cone_orientation{0, 0, 1};
  int32_t inside_angle = 360;   // degrees
  int32_t outside_angle = 360;  // degrees
  int32_t outside_volume = 0;   // hundredths of a decibel
};

// Decibel helpers shared with the sound system.
double GainFromHundredths(double hundredths_db);  // 0 for -10000 and below

class CAudioEngine {
 public:
  CAudioEngine();
  ~CAudioEngine();
  CAudioEngine(const CAudioEngine&) = delete;
  CAudioEngine& operator=(const CAudioEngine&) = delete;

  // Starts the output. With options.device it opens the audio device and returns false
  // when there is none (the engine then runs on the virtual clock into nothing). A capture
  // file that cannot be created also gives false.
  bool Open(const RAudioOptions& options);
  void Close();  // stops everything, closes the device and finishes the capture file
  bool HasDevice() const { return device_ != 0; }
  bool Capturing() const { return capture_ != nullptr; }

  // Sounds: WAV, OGG, MP3 or MIDI bytes. -1 when the data cannot be played.
  int32_t LoadSound(std::span<const uint8_t> bytes);
  void FreeSound(int32_t sound);  // stops it first
  bool SoundExists(int32_t sound) const;
  // Length in milliseconds (0 for MIDI, whose length is known only by playing it).
  int64_t SoundMilliseconds(int32_t sound) const;

  // Channels: what plays on one carries its volume, pan, effects and 3-D settings.
  int32_t CreateChannel(bool three_d);
  void FreeChannel(int32_t channel);  // stops what plays on it

  // Starts a new instance of the sound on the channel. A primary start first stops the
  // primary instance playing (there is one primary sound at a time); secondary instances
  // mix with everything, also with earlier instances of the same sound.
  void Play(int32_t sound, int32_t channel, bool loop, bool primary);
  void Stop(int32_t sound);  // every instance of the sound, at once
  void StopAll();
  bool IsPlaying(int32_t sound) const;

  void SetVolume(int32_t channel, int32_t hundredths_db, int32_t fade_ms);
  int32_t Volume(int32_t channel) const;  // the level reached now (during a fade too)
  void SetPan(int32_t channel, int32_t pan);
  // Replaces the channel's effects by fresh ones of these types, processed in list order.
  void SetEffects(int32_t channel, std::span<const EffectType> list);
  CAudioEffect* FindEffect(int32_t channel, EffectType type);  // the first of its type
  int32_t EffectCount(int32_t channel) const;
  R3DSettings* Settings3D(int32_t channel);  // null unless a 3-D channel
  void SetMasterVolume(int32_t hundredths_db);
  int32_t MasterVolume() const { return master_; }
  void SetMasterTempo(double factor);  // speed of MIDI songs
  double MasterTempo() const { return tempo_; }

  // Moves time forward (see the top of this file).
  void Advance(int64_t microseconds);
  // Mixes the next frames into out (interleaved stereo, overwritten); Advance uses it.
  void Mix(float* out, int32_t frames);
  int64_t FramesMixed() const { return frames_mixed_; }

 private:
  struct RSound;
  struct RVoice;
  struct RChannel;
  void Output(int64_t frames);
  bool RenderVoice(RVoice& v, const RChannel& c, float* buf, int32_t frames);

  // Sounds are shared with the voices playing them; channels keep their address.
  TIdTable<RSound, std::shared_ptr<RSound>> sounds_;
  TIdTable<RChannel, std::unique_ptr<RChannel>> channels_;
  int32_t master_ = 0;
  double tempo_ = 1;
  int64_t total_us_ = 0;
  int64_t frames_mixed_ = 0;
  uint32_t device_ = 0;
  bool sdl_audio_ = false;
  struct RCapture;
  std::unique_ptr<RCapture> capture_;
  std::unique_ptr<class CMidiLibrary> midi_;
  std::vector<float> mix_, chan_;
  std::vector<int16_t> out16_;
};

}  // namespace bk::platform
