/*
 * Recognises audio formats from their leading bytes. Decodes WAV (integer and float PCM, IMA and
 * Microsoft ADPCM, MP3 payload) and raw MP3 into RAudioClip as interleaved 16-bit samples at the
 * source rate. DecodeAudio dispatches on DetectAudioFormat. DecodeWav walks the RIFF chunks for
 * fmt and data, then picks a sample decoder from the format tag, and the in-file decoders end in
 * Store, which keeps at most two channels. MP3 goes through libmpg123, looked up once per process.
 */
#include "platform/Platform_Audio_Decode.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bk::platform {

namespace {

// Little-endian readers with no bounds checks; callers ensure enough bytes follow.
uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int16_t S16(const uint8_t* p) {
  return int16_t(U16(p));
}

int16_t Clamp16(int32_t v) {
  return int16_t(std::clamp(v, -32768, 32767));
}
// Scales by 32767, so -1.0 becomes -32767, not -32768.
int16_t FromFloat(double v) {
  return Clamp16(int32_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)));
}

struct RWavFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  // Limited by both the declared extra size and the bytes actually in the chunk.
  std::span<const uint8_t> extra;  // bytes after the basic 16
};

// Keeps the first two channels of every frame.
void Store(RAudioClip& clip, int channels, auto&& sample_at, int64_t frames) {
  const int keep = channels >= 2 ? 2 : 1;
  clip.channels = keep;
  clip.samples.resize(size_t(frames) * size_t(keep));
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < keep; ++c)
      clip.samples[size_t(f) * size_t(keep) + size_t(c)] = sample_at(f, c);
}

bool DecodePcm(const RWavFormat& fmt, std::span<const uint8_t> data, RAudioClip& clip,
               bool is_float) {
  const int bytes = fmt.bits / 8;
  if (fmt.bits % 8 != 0 || bytes < 1 || bytes > 8) return false;
  if (is_float && bytes != 4 && bytes != 8) return false;
  if (!is_float && bytes > 4) return false;
  const size_t frame_size = size_t(bytes) * fmt.channels;
  // A trailing partial frame is dropped.
  const int64_t frames = int64_t(data.size() / frame_size);
  Store(
      clip, fmt.channels,
      [&](int64_t f, int c) -> int16_t {
        const uint8_t* p = data.data() + size_t(f) * frame_size + size_t(c) * size_t(bytes);
        if (is_float) {
          if (bytes == 4) {
            float v;
            std::memcpy(&v, p, 4);
            return std::isfinite(v) ? FromFloat(v) : 0;
          }
          double v;
          std::memcpy(&v, p, 8);
          return std::isfinite(v) ? FromFloat(v) : 0;
        }
        switch (bytes) {
          case 1:
            // Unsigned 8-bit centred on 128: 255 becomes 32512 and 0 becomes -32768.
            return int16_t((int32_t(p[0]) - 128) << 8);
          case 2:
            return S16(p);
          case 3:
            return S16(p + 1);  // the top 16 of 24 bits
          default:
            // Four-byte samples keep their top 16 bits.
            return S16(p + 2);
        }
      },
      frames);
  return true;
}

// IMA ADPCM as written by the Windows codec: per channel a 4-byte header (first sample and
// step index) then 4-byte groups of eight nibbles, channel after channel.
constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Added to the step index after each 4-bit code; the clamp to 0..88 keeps the index inside
// kImaSteps.
constexpr int8_t kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

bool DecodeIma(const RWavFormat& fmt, std::span<const uint8_t> data, RAudioClip& clip) {
  const int ch = fmt.channels;
  // The block must hold a header plus a whole number of 4-byte groups per channel.
  if (ch < 1 || ch > 2 || fmt.block_align <= 4 * ch || (fmt.block_align - 4 * ch) % (4 * ch))
    return false;
  // Two samples per payload byte, shared among the channels, plus the header sample. A 1024-byte
  // mono block gives 1020 * 2 + 1 = 2041 frames.
  const size_t per_block = size_t(fmt.block_align - 4 * ch) * 2 / size_t(ch) + 1;
  std::vector<int16_t> out;
  for (size_t b = 0; b + fmt.block_align <= data.size(); b += fmt.block_align) {
    const uint8_t* p = data.data() + b;
    int32_t pred[2];
    int32_t index[2];
    std::vector<int16_t> block(per_block * size_t(ch));
    for (int c = 0; c < ch; ++c) {
      pred[c] = S16(p + 4 * c);
      // The step index is the header's third byte, clamped so a damaged value stays in the table.
      index[c] = std::clamp<int32_t>(p[4 * c + 2], 0, 88);
      block[size_t(c)] = int16_t(pred[c]);
    }
    const uint8_t* q = p + 4 * ch;
    const size_t groups = size_t(fmt.block_align - 4 * ch) / size_t(4 * ch);
    for (size_t g = 0; g < groups; ++g) {
      for (int c = 0; c < ch; ++c) {
        for (int k = 0; k < 8; ++k) {
          // The group index and channel pick the 4 bytes; the low nibble comes before the high
          // one.
          const uint8_t byte = q[(g * size_t(ch) + size_t(c)) * 4 + size_t(k / 2)];
          const int n = (k % 2) ? byte >> 4 : byte & 15;
          const int32_t step = kImaSteps[index[c]];
          int32_t diff = step >> 3;
          if (n & 4) diff += step;
          if (n & 2) diff += step >> 1;
          if (n & 1) diff += step >> 2;
          pred[c] = std::clamp(pred[c] + ((n & 8) ? -diff : diff), -32768, 32767);
          index[c] = std::clamp(index[c] + kImaIndex[n], 0, 88);
          // Slot 0 holds the header sample, so decoded samples start at frame 1.
          block[(1 + g * 8 + size_t(k)) * size_t(ch) + size_t(c)] = int16_t(pred[c]);
        }
      }
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  const int64_t frames = int64_t(out.size()) / ch;
  Store(
      clip, ch, [&](int64_t f, int c) { return out[size_t(f) * size_t(ch) + size_t(c)]; }, frames);
  return frames > 0;
}

// Microsoft ADPCM: per block a predictor index, delta and two history samples per channel,
// then one nibble per sample, high nibble first, channels alternating.
bool DecodeMsAdpcm(const RWavFormat& fmt, std::span<const uint8_t> data, RAudioClip& clip) {
  const int ch = fmt.channels;
  // Each channel's header is 7 bytes, so anything shorter cannot hold a block.
  if (ch < 1 || ch > 2 || fmt.block_align < 7 * ch) return false;
  std::vector<std::pair<int32_t, int32_t>> coefs = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                                    {240, 0}, {460, -208}, {392, -232}};
  // If the format's extra bytes carry a coefficient count at offset 4 and pairs from offset 6,
  // they replace the built-in table.
  if (fmt.extra.size() >= 6) {
    const uint16_t n = U16(fmt.extra.data() + 4);
    if (n > 0 && fmt.extra.size() >= 6 + size_t(n) * 4) {
      coefs.clear();
      for (uint16_t i = 0; i < n; ++i)
        coefs.push_back({S16(fmt.extra.data() + 6 + i * 4), S16(fmt.extra.data() + 8 + i * 4)});
    }
  }
  static constexpr int32_t kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                         768, 614, 512, 409, 307, 230, 230, 230};
  std::vector<int16_t> out;
  for (size_t b = 0; b + fmt.block_align <= data.size(); b += fmt.block_align) {
    const uint8_t* p = data.data() + b;
    int32_t c1[2], c2[2], delta[2], s1[2], s2[2];
    for (int c = 0; c < ch; ++c) {
      // An out-of-range predictor index uses the last pair.
      const size_t pi = std::min<size_t>(p[c], coefs.size() - 1);
      c1[c] = coefs[pi].first;
      c2[c] = coefs[pi].second;
      delta[c] = S16(p + ch + 2 * c);
      s1[c] = S16(p + 3 * ch + 2 * c);
      s2[c] = S16(p + 5 * ch + 2 * c);
    }
    // The two history samples come out oldest first, ahead of the decoded nibbles.
    for (int c = 0; c < ch; ++c) out.push_back(int16_t(s2[c]));
    for (int c = 0; c < ch; ++c) out.push_back(int16_t(s1[c]));
    int c = 0;
    for (size_t i = size_t(7 * ch); i < fmt.block_align; ++i) {
      for (int shift = 4; shift >= 0; shift -= 4) {
        const int n = (p[i] >> shift) & 15;
        const int sn = n >= 8 ? n - 16 : n;
        // The coefficients are fixed point with 256 as 1.0.
        const int64_t guess = (int64_t(s1[c]) * c1[c] + int64_t(s2[c]) * c2[c]) / 256;
        const int32_t pred =
            int32_t(std::clamp<int64_t>(guess + int64_t(sn) * delta[c], -32768, 32767));
        s2[c] = s1[c];
        s1[c] = pred;
        // Damaged data can make the step grow without end; keep it where it cannot overflow.
        delta[c] = std::clamp(int32_t(int64_t(kAdapt[n]) * delta[c] / 256), 16, INT32_MAX / 768);
        out.push_back(int16_t(pred));
        c = (c + 1) % ch;
      }
    }
  }
  const int64_t frames = int64_t(out.size()) / ch;
  Store(
      clip, ch, [&](int64_t f, int k) { return out[size_t(f) * size_t(ch) + size_t(k)]; }, frames);
  return frames > 0;
}

// libmpg123, looked up at run time so that a system without it still plays everything else.
struct Mpg123 {
  using Handle = void;
  int (*init)() = nullptr;
  Handle* (*create)(const char*, int*) = nullptr;
  void (*destroy)(Handle*) = nullptr;
  int (*format_none)(Handle*) = nullptr;
  int (*format)(Handle*, long, int, int) = nullptr;
  int (*open_feed)(Handle*) = nullptr;
  int (*feed)(Handle*, const unsigned char*, size_t) = nullptr;
  int (*read)(Handle*, void*, size_t, size_t*) = nullptr;
  int (*getformat)(Handle*, long*, int*, int*) = nullptr;
  bool ok = false;

  Mpg123() {
    void* lib = dlopen("libmpg123.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    ok = get(init, "mpg123_init") && get(create, "mpg123_new") && get(destroy, "mpg123_delete") &&
         get(format_none, "mpg123_format_none") && get(format, "mpg123_format") &&
         get(open_feed, "mpg123_open_feed") && get(feed, "mpg123_feed") &&
         get(read, "mpg123_read") && get(getformat, "mpg123_getformat");
    if (ok) init();
  }
};

// C++ initialises a function-local static once, even when first calls are concurrent.
const Mpg123& Mpg123Library() {
  static const Mpg123 lib;  // read-only after its first use
  return lib;
}

}  // namespace

AudioFormat DetectAudioFormat(std::span<const uint8_t> b) {
  // Checked before RMID so RIFF files resolve by their form type.
  if (b.size() >= 12 && !std::memcmp(b.data(), "RIFF", 4) && !std::memcmp(b.data() + 8, "WAVE", 4))
    return AudioFormat::kWav;
  if (b.size() >= 4 && !std::memcmp(b.data(), "OggS", 4)) return AudioFormat::kOgg;
  if (b.size() >= 4 && !std::memcmp(b.data(), "MThd", 4)) return AudioFormat::kMidi;
  // A MIDI file wrapped in RIFF (RMID) is played as the MIDI inside.
  if (b.size() >= 12 && !std::memcmp(b.data(), "RIFF", 4) && !std::memcmp(b.data() + 8, "RMID", 4))
    return AudioFormat::kMidi;
  if (b.size() >= 3 && !std::memcmp(b.data(), "ID3", 3)) return AudioFormat::kMp3;
  // An 11-bit frame sync plus a nonzero layer field.
  if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0)
    return AudioFormat::kMp3;
  return AudioFormat::kUnknown;
}

bool DecodeMp3(std::span<const uint8_t> bytes, RAudioClip& clip) {
  clip = RAudioClip();
  const Mpg123& m = Mpg123Library();
  if (!m.ok || bytes.empty()) return false;
  int err = 0;
  void* h = m.create(nullptr, &err);
  if (!h) return false;
  m.format_none(h);
  // Output is restricted to signed 16-bit samples, in mono or stereo, at these rates.
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    m.format(h, rate, 1 | 2, 0xD0 /* signed 16 bits */);
  std::vector<int16_t> out;
  long rate = 0;
  int channels = 0, encoding = 0;
  // The whole input is fed at once, then read until the decoder asks for more or reports done.
  bool failed = m.open_feed(h) != 0 || m.feed(h, bytes.data(), bytes.size()) != 0;
  std::vector<unsigned char> buf(32768);
  while (!failed) {
    size_t done = 0;
    const int r = m.read(h, buf.data(), buf.size(), &done);
    if (r == -11 /* new format */) {
      // The last reported format becomes the clip's rate and channel count.
      m.getformat(h, &rate, &channels, &encoding);
    }
    // A byte count from the decoder, turned into 16-bit samples.
    const size_t n = done / 2;
    if (n > 0) {
      const size_t at = out.size();
      out.resize(at + n);
      std::memcpy(out.data() + at, buf.data(), n * 2);
    }
    if (r == -10 /* needs more */ || r == -12 /* done */) break;
    if (r != 0 && r != -11) failed = true;
  }
  m.destroy(h);
  if (failed || rate <= 0 || channels < 1 || channels > 2 || out.size() < size_t(channels))
    return false;
  clip.rate = int32_t(rate);
  clip.channels = channels;
  // A trailing partial frame is dropped.
  out.resize(out.size() / size_t(channels) * size_t(channels));
  clip.samples = std::move(out);
  return true;
}

bool DecodeWav(std::span<const uint8_t> b, RAudioClip& clip) {
  clip = RAudioClip();
  if (DetectAudioFormat(b) != AudioFormat::kWav) return false;
  RWavFormat fmt;
  bool have_fmt = false;
  std::span<const uint8_t> data;
  bool have_data = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = U32(b.data() + at + 4);
    const uint8_t* body = b.data() + at + 8;
    // A chunk that claims more than is there is cut at the end of the file.
    const size_t avail = std::min<size_t>(size, b.size() - at - 8);
    if (!std::memcmp(b.data() + at, "fmt ", 4) && avail >= 16) {
      fmt.tag = U16(body);
      fmt.channels = U16(body + 2);
      fmt.rate = U32(body + 4);
      fmt.block_align = U16(body + 12);
      fmt.bits = U16(body + 14);
      if (avail >= 18) {
        const size_t extra = std::min<size_t>(U16(body + 16), avail - 18);
        fmt.extra = std::span<const uint8_t>(body + 18, extra);
      }
      have_fmt = true;
    } else if (!std::memcmp(b.data() + at, "data", 4)) {
      data = std::span<const uint8_t>(body, avail);
      have_data = true;
    }
    // Chunks are padded to even length, so a 5-byte chunk moves to at + 8 + 5 + 1.
    at += 8 + size_t(size) + (size & 1);
    if (have_fmt && have_data) break;
  }
  // Both chunks are needed, and the rate must lie in 1..768000.
  if (!have_fmt || !have_data || fmt.channels == 0 || fmt.rate == 0 || fmt.rate > 768000)
    return false;
  uint16_t tag = fmt.tag;
  // For the extensible format, the real tag is in the sub-format field at offset 6 of the extra
  // bytes.
  if (tag == 0xFFFE && fmt.extra.size() >= 8) tag = U16(fmt.extra.data() + 6);  // extensible
  bool ok = false;
  switch (tag) {
    case 1:
      ok = DecodePcm(fmt, data, clip, false);
      break;
    case 3:
      ok = DecodePcm(fmt, data, clip, true);
      break;
    case 2:
      ok = DecodeMsAdpcm(fmt, data, clip);
      break;
    case 0x11:
      ok = DecodeIma(fmt, data, clip);
      break;
    case 0x55:
      // MP3 inside WAV decodes only the data chunk and takes its rate from the stream, not from
      // fmt.
      return DecodeMp3(data, clip);
    default:
      return false;
  }
  if (!ok) {
    clip = RAudioClip();
    return false;
  }
  // Every other decoder leaves the rate to be taken from the fmt chunk here.
  clip.rate = int32_t(fmt.rate);
  return true;
}

bool DecodeAudio(std::span<const uint8_t> bytes, RAudioClip& clip) {
  switch (DetectAudioFormat(bytes)) {
    case AudioFormat::kWav:
      return DecodeWav(bytes, clip);
    case AudioFormat::kOgg:
      return DecodeOgg(bytes, clip);
    case AudioFormat::kMp3:
      return DecodeMp3(bytes, clip);
    default:
      clip = RAudioClip();
      return false;
  }
}

// Reads the whole file. An empty file gives true with no bytes.
bool ReadAudioFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace bk::platform
