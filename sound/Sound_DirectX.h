// The sound system: a table of samples over the audio layer, and the multimedia player that
// plays files the mixer path cannot take. A sample id indexes the table.
//
// Kinds: 0 normal (mixes with everything), 1 background music (the one primary sound: a new
// one replaces the one playing), 2 three-dimensional, 3 played by the multimedia player.
// Kinds 0 to 2 own a decoded sound and a channel of their own; when there is no sound
// device, or the data cannot be decoded, a sample becomes kind 3. The multimedia player
// has one file open at a time, ignores its own errors, and volume, pan, effects and 3-D
// settings do not reach it.
//
// Headless, no device is opened: the mix runs on the virtual clock (Advance) and can be
// captured into a WAV file. The Runner owns one CSoundSystem; it calls Advance once per
// step with the step's length in microseconds, after the step has run.
//
// The Runner's part, in order:
//   at "Preparing sounds": show_message = its message box; Initialise({headless,
//     audio_out}) (false: the capture file cannot be written); SetMasterVolume(1.0);
//     PrepareSounds(sounds, system, &temp) (Sound_Main.h);
//   with the language: RegisterSoundFunctions(state, &data) and RegisterSoundConstants
//     (Function_Sound.h), data naming this system, the sound table and the temp folder;
//   every step: Advance(step length in microseconds);
//   at shut-down: ShutDown(), which also finishes the capture file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform_Audio.h"

namespace bk {

// Effect bits of a sound and of sound_effect_set.
enum : int32_t {
  kSoundEffectNone = 0,
  kSoundEffectChorus = 1,
  kSoundEffectEcho = 2,
  kSoundEffectFlanger = 4,
  kSoundEffectGargle = 8,
  kSoundEffectReverb = 16,
  kSoundEffectCompressor = 32,
  kSoundEffectEqualizer = 64,
  kSoundEffectDistortion = 128,
  kSoundEffectEnvReverb = 256
};

inline constexpr char kMsgNoSoundDevice[] = "No sound device detected. Sounds might not play.";
inline constexpr char kMsgMusicNameTooLong[] = "Music file name too long for player.";
// The longest file name the multimedia player accepts.
inline constexpr size_t kMaxPlayerFileName = 126;

struct RSoundSample {
  bool used = false;
  int32_t kind = 0;
  int32_t sound = -1;     // the decoded sound in the audio layer (kinds 0 to 2)
  int32_t channel = -1;   // its own channel (kinds 0 to 2)
  std::string file_name;  // kind 3: the file the multimedia player opens
};

struct RSoundOptions {
  bool headless = false;     // no device; the mix follows the virtual clock
  std::string capture_path;  // write the whole mix into this WAV file
  std::string sound_font;    // General MIDI font; empty: the installed default
};

// The volume law of a sample: 1 is full volume (0), 0 is -9600 hundredths of a decibel.
int32_t SampleVolume(double v);
// The master volume law: 1 gives +1000, 0 gives -10000 (clamped to -10000..1000).
int32_t MasterVolumeLevel(double v);

class CSoundSystem {
 public:
  CSoundSystem();
  ~CSoundSystem();
  CSoundSystem(const CSoundSystem&) = delete;
  CSoundSystem& operator=(const CSoundSystem&) = delete;

  // Messages for the player (a message box, or standard error when headless).
  std::function<void(const std::string&)> show_message;

  // Empties the table and starts the audio layer. Without a device (windowed) it shows the
  // no-device message once and every later sample is kind 3. Returns false only when the
  // capture file cannot be written.
  bool Initialise(const RSoundOptions& options);
  void ShutDown();
  bool HasPerformance() const { return performance_; }
  bool Initialised() const { return initialised_; }

  int32_t AllocateSample(int32_t kind);
  // -1 for a missing file. A file the decoders reject becomes a kind-3 sample for it.
  int32_t LoadFromFile(const std::string& name, int32_t kind);
  // -1 when there is no performance or the data cannot be played in the mixer (the caller
  // then writes a temp file and loads that for kind 3).
  int32_t LoadFromMemory(std::span<const uint8_t> bytes, int32_t kind);
  void FreeSample(int32_t id);
  void FreeAll();

  void Play(int32_t id, bool loop);
  void Stop(int32_t id);
  void StopAll();
  bool IsPlaying(int32_t id) const;

  void SetVolume(int32_t id, double v, int32_t fade_ms);
  void SetPan(int32_t id, double p);
  void SetEffects(int32_t id, int32_t bits);
  void SetChorus(int32_t id, const platform::RChorusParams& p);
  void SetFlanger(int32_t id, const platform::RChorusParams& p);
  void SetEcho(int32_t id, const platform::REchoParams& p);
  void SetGargle(int32_t id, const platform::RGargleParams& p);
  void SetEqualizer(int32_t id, const platform::RParamEqParams& p);
  void SetReverb(int32_t id, const platform::RReverbParams& p);
  void SetCompressor(int32_t id, const platform::RCompressorParams& p);
  void Set3DPosition(int32_t id, double x, double y, double z);
  void Set3DVelocity(int32_t id, double x, double y, double z);
  void Set3DDistance(int32_t id, double minimum, double maximum);
  void Set3DCone(int32_t id, double x, double y, double z, int32_t inside, int32_t outside,
                 int32_t outside_volume);
  void SetMasterVolume(double v);
  void SetBackgroundTempo(double factor);
  void SetSearchDirectory(const std::string& folder) { search_directory_ = folder; }
  const std::string& SearchDirectory() const { return search_directory_; }

  // Moves the mix forward by the time a step took.
  void Advance(int64_t microseconds) { engine_.Advance(microseconds); }

  const RSoundSample* Sample(int32_t id) const;  // null for an unused or unknown id
  int32_t SampleCount() const { return int32_t(samples_.size()); }
  platform::CAudioEngine& engine() { return engine_; }
  const std::string& PlayerFile() const { return player_file_; }

 private:
  RSoundSample* Mixed(int32_t id);  // a used sample of kinds 0 to 2, else null
  template <class P>
  void SetEffectParams(int32_t id, platform::EffectType type, const P& p,
                       bool (*set)(platform::CAudioEffect&, const P&));
  void Show(const std::string& text) {
    if (show_message) show_message(text);
  }

  platform::CAudioEngine engine_;
  std::vector<RSoundSample> samples_;
  bool initialised_ = false;
  bool performance_ = false;
  std::string search_directory_;
  // The multimedia player: one file open at a time on its own channel.
  std::string player_file_;
  int32_t player_sound_ = -1;
  int32_t player_channel_ = -1;
};

}  // namespace bk
