// Helpers for the sound tests: generated WAV bytes, a headless sound system capturing into
// a temp file, and reading the capture back.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Platform_Audio_Decode.h"
#include "platform/Platform_Audio_Wav.h"
#include "sound/Sound_DirectX.h"

namespace bk::test {

// A WAV at 44100 Hz of a constant value (a level that is easy to read back exactly).
inline std::vector<uint8_t> ConstantWav(int16_t value, int32_t frames, int32_t channels = 1) {
  std::vector<int16_t> s(size_t(frames * channels), value);
  return platform::MakeWavBytes(s, 44100, channels);
}

// A mono sine at 44100 Hz.
inline std::vector<uint8_t> SineWav(double hz, double amplitude, int32_t frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i)
    s[size_t(i)] =
        int16_t(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * i / 44100)));
  return platform::MakeWavBytes(s, 44100, 1);
}

// A mono ramp 1, 2, 3 ... (each frame tells where in the sound it comes from).
inline std::vector<uint8_t> RampWav(int32_t frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) s[size_t(i)] = int16_t(100 * (i + 1));
  return platform::MakeWavBytes(s, 44100, 1);
}

inline std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("bk_sound_" + std::to_string(::getpid()) + "_" + name);
}

// A headless sound system that captures into its own file; Capture() reads it back.
struct HeadlessSound {
  CSoundSystem system;
  std::filesystem::path capture;
  std::vector<std::string> messages;

  explicit HeadlessSound(const std::string& name) : capture(TempPath(name + ".wav")) {
    system.show_message = [this](const std::string& m) { messages.push_back(m); };
    RSoundOptions o;
    o.headless = true;
    o.capture_path = capture.string();
    system.Initialise(o);
  }
  ~HeadlessSound() {
    system.ShutDown();
    std::error_code ec;
    std::filesystem::remove(capture, ec);
  }
  int32_t Load(const std::vector<uint8_t>& bytes, int32_t kind) {
    return system.LoadFromMemory(bytes, kind);
  }
  // Advances in steps of 10 ms, 441 frames each, so frame counts are easy to name.
  void Milliseconds(int64_t ms) {
    for (int64_t t = 0; t < ms; t += 10) system.Advance(10000);
  }
  // Ends the run and gives the captured interleaved stereo samples.
  std::vector<int16_t> Capture() {
    system.ShutDown();
    std::vector<uint8_t> bytes;
    platform::RAudioClip clip;
    if (!platform::ReadAudioFile(capture.string(), bytes) || !platform::DecodeWav(bytes, clip))
      return {};
    return clip.samples;
  }
};

// Root mean square of one channel of interleaved stereo samples in [from, to) frames.
inline double Rms(const std::vector<int16_t>& lr, int channel, size_t from, size_t to) {
  double sum = 0;
  for (size_t f = from; f < to; ++f) sum += double(lr[2 * f + channel]) * lr[2 * f + channel];
  return std::sqrt(sum / double(to - from));
}

inline double Db(double ratio) {
  return 20 * std::log10(ratio);
}

}  // namespace bk::test
