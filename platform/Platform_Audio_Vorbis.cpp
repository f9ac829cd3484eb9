// The OGG Vorbis decoder compiled once for the audio layer, kept in its own file because the
// decoder's source defines short macro names and is not warning-clean.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/Platform_Audio_Decode.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

namespace bk::platform {

bool DecodeOgg(std::span<const uint8_t> bytes, RAudioClip& clip) {
  clip = RAudioClip();
  if (bytes.size() < 4 || bytes.size() > 0x7fffffff) return false;
  int channels = 0, rate = 0;
  short* out = nullptr;
  const int frames =
      stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &out);
  if (frames <= 0 || !out || channels <= 0 || rate <= 0) {
    std::free(out);
    return false;
  }
  // Keep at most two channels: the mixer works in stereo.
  const int keep = channels >= 2 ? 2 : 1;
  clip.rate = rate;
  clip.channels = keep;
  clip.samples.resize(size_t(frames) * size_t(keep));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < keep; ++c)
      clip.samples[size_t(f) * size_t(keep) + size_t(c)] =
          out[size_t(f) * size_t(channels) + size_t(c)];
  std::free(out);
  return true;
}

}  // namespace bk::platform
