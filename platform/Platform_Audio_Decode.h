// Sound file decoding: WAV, OGG Vorbis and MP3 bytes become 16-bit PCM held in memory;
// standard MIDI files are recognised here and played by the synthesiser (Platform_Audio_Midi).
// A decoder that cannot make sense of the bytes rejects them, and the caller falls back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bk::platform {

// Decoded sound: frames of interleaved signed 16-bit samples, one or two channels.
struct RAudioClip {
  int32_t rate = 44100;
  int32_t channels = 2;
  std::vector<int16_t> samples;  // frames * channels values
  int64_t Frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};

enum class AudioFormat { kUnknown, kWav, kOgg, kMp3, kMidi };

// The format the bytes announce (by their signature; MP3 by an ID3 tag or a frame header).
AudioFormat DetectAudioFormat(std::span<const uint8_t> bytes);

// Each returns false (and leaves clip empty) for data it cannot decode.
bool DecodeWav(std::span<const uint8_t> bytes, RAudioClip& clip);
bool DecodeOgg(std::span<const uint8_t> bytes, RAudioClip& clip);
bool DecodeMp3(std::span<const uint8_t> bytes, RAudioClip& clip);  // needs libmpg123 at run time
// Any of the above by signature; MIDI and unknown data give false.
bool DecodeAudio(std::span<const uint8_t> bytes, RAudioClip& clip);

// Reads a whole file; false when it cannot be read.
bool ReadAudioFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace bk::platform
