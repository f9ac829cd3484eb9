#include "platform/Platform_Image.h"

#include <climits>
#include <cstring>

// The codecs are compiled into this file only, with internal linkage, so that no other part
// of the program can clash with their symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace bk {

namespace {

// Whether every chunk of a PNG, up to its end chunk, lies within the file. The decoder grows
// its buffer for the image data by each data chunk's declared length before it reads the
// chunk, so one length far beyond the file would take memory the file can never fill; such a
// file is damaged and is refused first. Anything that is not a PNG passes.
bool png_chunks_fit(std::span<const uint8_t> f) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (f.size() < 8 || std::memcmp(f.data(), kSignature, 8) != 0) return true;
  size_t pos = 8;
  while (pos + 8 <= f.size()) {
    if (std::memcmp(f.data() + pos + 4, "IEND", 4) == 0) return true;
    const uint64_t length = uint64_t(f[pos]) << 24 | uint64_t(f[pos + 1]) << 16 |
                            uint64_t(f[pos + 2]) << 8 | uint64_t(f[pos + 3]);
    // The length and the type, then the data; the check sum after it is not needed here.
    if (length > f.size() - pos - 8) return false;
    pos += size_t(length) + 12;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> encode_png(int w, int h, const uint32_t* pixels) {
  if (w < 1 || h < 1 || !pixels || size_t(w) * size_t(h) > size_t(INT_MAX) / 4) return {};
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
    const uint32_t p = pixels[i];
    rgba[i * 4 + 0] = uint8_t(p >> 16);
    rgba[i * 4 + 1] = uint8_t(p >> 8);
    rgba[i * 4 + 2] = uint8_t(p);
    rgba[i * 4 + 3] = uint8_t(p >> 24);
  }
  std::vector<uint8_t> out;
  auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4)) return {};
  return out;
}

bool decode_png(std::span<const uint8_t> file, int& w, int& h, std::vector<uint32_t>& pixels) {
  if (file.empty() || file.size() > size_t(INT_MAX) || !png_chunks_fit(file)) return false;
  int channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
  if (!rgba) return false;
  pixels.resize(size_t(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(rgba[i * 4 + 2]) | uint32_t(rgba[i * 4 + 1]) << 8 |
                uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 3]) << 24;
  stbi_image_free(rgba);
  return true;
}

namespace {

uint32_t PixelFromRgba(const stbi_uc* p) {
  return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
}

// Skips a run of GIF data sub-blocks (each a length byte and that many bytes, ended by a
// zero length); false when the file ends first.
bool SkipGifSubBlocks(std::span<const uint8_t> f, size_t& pos) {
  while (pos < f.size()) {
    const size_t n = f[pos++];
    if (n == 0) return true;
    pos += n;
  }
  return false;
}

}  // namespace

bool image_size_plausible(size_t file_size, uint64_t pixel_bytes) {
  if (pixel_bytes > kMaxDecodedImageBytes) return false;
  if (pixel_bytes <= kImageFloorBytes) return true;
  return pixel_bytes / kImageBytesPerFileByte <= file_size;
}

bool decode_image(std::span<const uint8_t> file, int& w, int& h, std::vector<uint32_t>& pixels) {
  if (file.empty() || file.size() > size_t(INT_MAX) || !png_chunks_fit(file)) return false;
  int iw = 0, ih = 0, channels = 0;
  if (!stbi_info_from_memory(file.data(), int(file.size()), &iw, &ih, &channels)) return false;
  if (iw < 1 || ih < 1 || !image_size_plausible(file.size(), uint64_t(iw) * uint64_t(ih) * 4))
    return false;
  stbi_uc* rgba = stbi_load_from_memory(file.data(), int(file.size()), &iw, &ih, &channels, 4);
  if (!rgba) return false;
  w = iw;
  h = ih;
  pixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = PixelFromRgba(rgba + i * 4);
  stbi_image_free(rgba);
  return true;
}

namespace {

// Walks the blocks of a GIF as the decoder reads them, calling on_extension with the
// position of each extension's label. The number of frames, or -1 when it is not a GIF.
template <class OnExtension>
int WalkGif(std::span<const uint8_t> f, OnExtension on_extension) {
  if (f.size() < 13 ||
      (std::memcmp(f.data(), "GIF87a", 6) != 0 && std::memcmp(f.data(), "GIF89a", 6) != 0))
    return -1;
  size_t pos = 13;
  if (f[10] & 0x80) pos += 3 * (size_t(1) << ((f[10] & 7) + 1));
  int frames = 0;
  while (pos < f.size()) {
    const uint8_t block = f[pos++];
    if (block == 0x3B) return frames;
    if (block == 0x21) {
      if (pos < f.size()) on_extension(pos);
      ++pos;  // the extension's label
      if (!SkipGifSubBlocks(f, pos)) return frames;
    } else if (block == 0x2C) {
      if (pos + 9 > f.size()) return frames;
      const uint8_t flags = f[pos + 8];
      pos += 9;
      if (flags & 0x80) pos += 3 * (size_t(1) << ((flags & 7) + 1));
      ++pos;  // the LZW code size
      ++frames;
      if (!SkipGifSubBlocks(f, pos)) return frames;
    } else {
      return -1;
    }
  }
  return frames;
}

}  // namespace

int gif_frame_count(std::span<const uint8_t> f) {
  return WalkGif(f, [](size_t) {});
}

bool decode_gif_frames(std::span<const uint8_t> file, int& w, int& h,
                       std::vector<std::vector<uint32_t>>& frames) {
  if (file.empty() || file.size() > size_t(INT_MAX)) return false;
  const int count = gif_frame_count(file);
  int iw = 0, ih = 0, channels = 0;
  if (count < 1 || !stbi_info_from_memory(file.data(), int(file.size()), &iw, &ih, &channels))
    return false;
  // Every frame is composed on a canvas of the full size, so the canvas counts once a frame
  // however small the frames themselves are.
  if (iw < 1 || ih < 1 ||
      !image_size_plausible(file.size(), uint64_t(iw) * uint64_t(ih) * 4 * uint64_t(count)))
    return false;
  // The decoder restores a frame marked "restore to previous" from memory outside its
  // canvas. Its "restore to background" restores the same pixels from the canvas as it was
  // before the previous frame, which is what "restore to previous" means, so graphic control
  // blocks asking for the one are handed over asking for the other.
  std::vector<uint8_t> copy;
  WalkGif(file, [&](size_t label) {
    if (file[label] != 0xF9 || label + 2 >= file.size() || file[label + 1] != 4) return;
    if (((file[label + 2] >> 2) & 7) != 3) return;
    if (copy.empty()) copy.assign(file.begin(), file.end());
    copy[label + 2] = uint8_t((copy[label + 2] & ~0x1C) | (2 << 2));
  });
  const std::span<const uint8_t> data = copy.empty() ? file : std::span<const uint8_t>(copy);
  int* delays = nullptr;
  int z = 0;
  stbi_uc* rgba =
      stbi_load_gif_from_memory(data.data(), int(data.size()), &delays, &iw, &ih, &z, &channels, 4);
  if (delays) STBI_FREE(delays);
  if (!rgba) return false;
  w = iw;
  h = ih;
  const size_t frame_pixels = size_t(w) * size_t(h);
  frames.assign(size_t(z > 0 ? z : 0), {});
  for (size_t k = 0; k < frames.size(); ++k) {
    frames[k].resize(frame_pixels);
    const stbi_uc* src = rgba + k * frame_pixels * 4;
    for (size_t i = 0; i < frame_pixels; ++i) frames[k][i] = PixelFromRgba(src + i * 4);
  }
  stbi_image_free(rgba);
  return !frames.empty();
}

}  // namespace bk
