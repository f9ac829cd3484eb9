// Writing the mix as a WAV file: 16-bit stereo PCM. The sizes in the header are brought up
// to date whenever frames are appended, so a run that stops early still leaves a valid file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace bk::platform {

class CWavWriter {
 public:
  CWavWriter() = default;
  ~CWavWriter() { Close(); }
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  // Creates (or truncates) the file and writes an empty header. False when it cannot.
  bool Open(const std::string& path, int32_t rate, int32_t channels);
  // Appends interleaved samples (a whole number of frames).
  bool Append(std::span<const int16_t> samples);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  int64_t frames() const { return frames_; }

 private:
  bool WriteHeader();
  std::FILE* file_ = nullptr;
  int32_t rate_ = 44100;
  int32_t channels_ = 2;
  int64_t frames_ = 0;
};

// The whole of a WAV file in memory, for tests and tools: header and samples.
std::vector<uint8_t> MakeWavBytes(std::span<const int16_t> samples, int32_t rate, int32_t channels);

}  // namespace bk::platform
