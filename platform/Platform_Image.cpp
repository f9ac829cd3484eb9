#include "platform/Platform_Image.h"

#include <climits>

// The codecs are compiled into this file only, with internal linkage, so that no other part
// of the program can clash with their symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace bk {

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
  if (file.empty() || file.size() > size_t(INT_MAX)) return false;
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

}  // namespace bk
