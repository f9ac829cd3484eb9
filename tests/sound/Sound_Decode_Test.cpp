// Decoding the sound formats a game may hold.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/Sound_TestSupport.h"

using namespace bk;
using namespace bk::test;
using platform::RAudioClip;

namespace {

// A RIFF WAVE file with the given format chunk body and data.
std::vector<uint8_t> Riff(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  auto chunk = [&](const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
  };
  chunk("fmt ", fmt);
  chunk("data", data);
  return out;
}

std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                         uint16_t align) {
  std::vector<uint8_t> f(16);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(0, tag, 2), put(2, channels, 2), put(4, rate, 4), put(8, rate * align, 4);
  put(12, align, 2), put(14, bits, 2);
  return f;
}

}  // namespace

TEST(SoundDecode, PcmWidthsGiveTheSameSamples) {
  // Two stereo frames: (0.5, -0.25) and (-1, 0) at each width.
  float fl[4] = {0.5f, -0.25f, -1.0f, 0.0f};
  std::vector<uint8_t> f32(16);
  std::memcpy(f32.data(), fl, 16);
  struct Case {
    const char* name;
    std::vector<uint8_t> fmt, data;
  };
  const Case cases[] = {
      {"8-bit", Fmt(1, 2, 22050, 8, 2), {192, 96, 0, 128}},
      {"16-bit", Fmt(1, 2, 22050, 16, 4), {0x00, 0x40, 0x00, 0xE0, 0x00, 0x80, 0x00, 0x00}},
      {"24-bit",
       Fmt(1, 2, 22050, 24, 6),
       {0x12, 0x00, 0x40, 0x34, 0x00, 0xE0, 0, 0x00, 0x80, 0, 0, 0}},
      {"float", Fmt(3, 2, 22050, 32, 8), f32},
  };
  for (const Case& c : cases) {
    RAudioClip clip;
    ASSERT_TRUE(platform::DecodeWav(Riff(c.fmt, c.data), clip)) << c.name;
    EXPECT_EQ(clip.rate, 22050) << c.name;
    EXPECT_EQ(clip.channels, 2) << c.name;
    ASSERT_EQ(clip.samples.size(), 4u) << c.name;
    EXPECT_NEAR(clip.samples[0], 16384, 1) << c.name;
    EXPECT_NEAR(clip.samples[1], -8192, 1) << c.name;
    EXPECT_NEAR(clip.samples[2], -32767, 1) << c.name;
    EXPECT_EQ(clip.samples[3], 0) << c.name;
  }
}

TEST(SoundDecode, DamagedOrForeignDataIsRejectedSafely) {
  RAudioClip clip;
  const std::vector<uint8_t> pcm = Riff(Fmt(1, 1, 44100, 16, 2), {1, 0, 2, 0, 3, 0});
  // A data chunk that claims more bytes than the file has is cut at the end of the file.
  std::vector<uint8_t> claims = pcm;
  claims[claims.size() - 10] = 0xFF;
  ASSERT_TRUE(platform::DecodeWav(claims, clip));
  EXPECT_EQ(clip.Frames(), 3);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case bad[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"no data chunk", std::vector<uint8_t>(pcm.begin(), pcm.begin() + 36)},
      {"unknown codec", Riff(Fmt(0x161, 2, 44100, 16, 4), {1, 2, 3, 4})},
      {"no channels", Riff(Fmt(1, 0, 44100, 16, 4), {1, 2, 3, 4})},
      {"odd width", Riff(Fmt(1, 1, 44100, 12, 2), {1, 2, 3, 4})},
      {"ogg header only", {'O', 'g', 'g', 'S', 0, 2, 0, 0}},
      {"mp3 frame only", {0xFF, 0xFB, 0x90, 0x00}},
  };
  for (const Case& c : bad) EXPECT_FALSE(platform::DecodeAudio(c.bytes, clip)) << c.name;
  // The mixer refuses them too, and the sound system then has no sample for them.
  HeadlessSound h("decode");
  for (const Case& c : bad) EXPECT_EQ(h.system.LoadFromMemory(c.bytes, 0), -1) << c.name;
}

TEST(SoundDecode, ImaAdpcmBlock) {
  // One mono block of 36 bytes: first sample 1000, step index 0, then 64 zero nibbles,
  // each of which moves the prediction by nothing at the smallest step.
  std::vector<uint8_t> block(36, 0);
  block[0] = 1000 & 0xFF, block[1] = 1000 >> 8;
  RAudioClip clip;
  ASSERT_TRUE(platform::DecodeWav(Riff(Fmt(0x11, 1, 11025, 4, 36), block), clip));
  ASSERT_EQ(clip.Frames(), 65);
  for (int16_t s : clip.samples) EXPECT_EQ(s, 1000);
  // Stereo: both headers first, then the groups of each channel in turn; a rising nibble
  // (7) on the left only.
  std::vector<uint8_t> stereo(24, 0);
  stereo[0] = 1000 & 0xFF, stereo[1] = 1000 >> 8;
  stereo[4] = uint8_t(-2000 & 0xFF), stereo[5] = uint8_t((-2000 >> 8) & 0xFF);
  stereo[8] = 0x07;  // the left channel's first nibble
  ASSERT_TRUE(platform::DecodeWav(Riff(Fmt(0x11, 2, 11025, 4, 24), stereo), clip));
  ASSERT_EQ(clip.Frames(), 17);
  EXPECT_EQ(clip.samples[0], 1000);
  EXPECT_EQ(clip.samples[1], -2000);
  // Nibble 7 at step 7 adds 7/8 + 7 + 7/2 + 7/4 in whole numbers: 0 + 7 + 3 + 1.
  EXPECT_EQ(clip.samples[2], 1011);
  for (size_t f = 1; f < 17; ++f) EXPECT_EQ(clip.samples[2 * f + 1], -2000) << f;
}

TEST(SoundDecode, MsAdpcmBlock) {
  // One mono block of 21 bytes: predictor 0 (repeat the last sample), step 16, history
  // 1000 and 1000, then 14 bytes of zero nibbles: 2 + 28 samples, all 1000.
  std::vector<uint8_t> block(21, 0);
  block[1] = 16;
  block[3] = block[5] = 1000 & 0xFF;
  block[4] = block[6] = 1000 >> 8;
  RAudioClip clip;
  ASSERT_TRUE(platform::DecodeWav(Riff(Fmt(2, 1, 11025, 4, 21), block), clip));
  ASSERT_EQ(clip.Frames(), 30);
  for (int16_t s : clip.samples) EXPECT_EQ(s, 1000);
  // A long block of the largest nibble makes the step grow every sample; it must stay
  // bounded and the samples in range.
  std::vector<uint8_t> big(2048 + 7, 0x88);
  big[0] = 0;
  big[1] = 0xFF, big[2] = 0x7F;  // the largest step to begin with
  ASSERT_TRUE(platform::DecodeWav(Riff(Fmt(2, 1, 11025, 4, uint16_t(big.size())), big), clip));
  EXPECT_EQ(clip.Frames(), 2 + 2 * 2048);
}

TEST(SoundDecode, OggVorbisFile) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadAudioFile(BKRUN_TEST_DATA "/sound/tone440.ogg", bytes));
  EXPECT_EQ(platform::DetectAudioFormat(bytes), platform::AudioFormat::kOgg);
  RAudioClip clip;
  ASSERT_TRUE(platform::DecodeOgg(bytes, clip));
  EXPECT_EQ(clip.rate, 22050);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_NEAR(double(clip.Frames()), 11025, 100);
  // Half a second of a 440 Hz tone at half scale, played at the mix rate through a channel.
  HeadlessSound h("ogg");
  const int32_t s = h.Load(bytes, 0);
  ASSERT_GE(s, 0);
  h.system.Play(s, false);
  h.Milliseconds(600);
  const std::vector<int16_t> lr = h.Capture();
  EXPECT_NEAR(Rms(lr, 0, 4410, 17640), 0.5 * 32767 / std::sqrt(2.0), 600);
  EXPECT_EQ(Rms(lr, 0, 23000, 26000), 0.0);
}

TEST(SoundDecode, Mp3File) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadAudioFile(BKRUN_TEST_DATA "/sound/tone440.mp3", bytes));
  EXPECT_EQ(platform::DetectAudioFormat(bytes), platform::AudioFormat::kMp3);
  RAudioClip clip;
  if (!platform::DecodeMp3(bytes, clip)) GTEST_SKIP() << "no MP3 decoder library installed";
  EXPECT_EQ(clip.rate, 22050);
  EXPECT_EQ(clip.channels, 1);
  // Half a second of a 440 Hz tone; the encoder adds some padding at both ends.
  EXPECT_NEAR(double(clip.Frames()), 11025, 2500);
  double sum = 0;
  for (int16_t s : clip.samples) sum += double(s) * s;
  EXPECT_NEAR(std::sqrt(sum / double(clip.samples.size())), 16000 / std::sqrt(2.0), 2500);
}
