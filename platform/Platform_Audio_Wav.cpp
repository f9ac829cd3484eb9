/*
 * Produces 16-bit PCM WAV data in two ways: CWavWriter streams it to a file, and MakeWavBytes
 * builds a whole file in memory. Both use MakeHeader for the 44-byte RIFF header and PutSamples
 * for the little-endian sample bytes. After every Append, and again on Close, the writer rewrites
 * the header in place, seeking to the start and then back to where the data ended, so the header's
 * sizes always match the frames written so far. Append does nothing and returns false until Open
 * has succeeded.
 */
#include "platform/Platform_Audio_Wav.h"

#include <cstring>

namespace bk::platform {

namespace {

// Writes the low byte first, so the file is little-endian whatever the host's byte order.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// The 44-byte header of a 16-bit PCM file holding data_bytes of samples.
void MakeHeader(uint8_t* h, int32_t rate, int32_t channels, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus the
  // data.
  Put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, uint32_t(channels));
  Put32(h + 24, uint32_t(rate));
  // Byte rate is rate × channels × 2 bytes; for example, 44100 Hz stereo gives 176400.
  Put32(h + 28, uint32_t(rate * channels * 2));
  Put16(h + 32, uint32_t(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes);
}

void PutSamples(uint8_t* p, std::span<const int16_t> samples) {
  for (size_t i = 0; i < samples.size(); ++i) Put16(p + 2 * i, uint16_t(samples[i]));
}

}  // namespace

bool CWavWriter::Open(const std::string& path, int32_t rate, int32_t channels) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  rate_ = rate;
  channels_ = channels;
  frames_ = 0;
  return WriteHeader();
}

bool CWavWriter::WriteHeader() {
  // The RIFF sizes are 32 bits; past that the header keeps the largest size it can hold.
  const int64_t bytes = frames_ * channels_ * 2;
  uint8_t h[44];
  // With the cap at 0xFFFFFFD0, 36 + data_bytes in the RIFF field still fits in 32 bits.
  MakeHeader(h, rate_, channels_, uint32_t(bytes > 0xFFFFFFD0 ? 0xFFFFFFD0 : bytes));
  const long end = std::ftell(file_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, file_) != 44) return false;
  // At Open the file is empty, so end is 0 and the position stays just after the header, where the
  // samples must follow.
  if (end > 44) std::fseek(file_, end, SEEK_SET);
  return std::fflush(file_) == 0;
}

bool CWavWriter::Append(std::span<const int16_t> samples) {
  if (!file_ || samples.empty()) return file_ != nullptr;
  std::vector<uint8_t> bytes(samples.size() * 2);
  PutSamples(bytes.data(), samples);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
  // Integer division by channels_: 6 stereo samples add 3 frames.
  frames_ += int64_t(samples.size()) / channels_;
  return WriteHeader();
}

void CWavWriter::Close() {
  if (!file_) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}

std::vector<uint8_t> MakeWavBytes(std::span<const int16_t> samples, int32_t rate,
                                  int32_t channels) {
  std::vector<uint8_t> out(44 + samples.size() * 2);
  MakeHeader(out.data(), rate, channels, uint32_t(samples.size() * 2));
  PutSamples(out.data() + 44, samples);
  return out;
}

}  // namespace bk::platform
