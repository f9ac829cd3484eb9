// TBitmap32: the 32-bit image from which textures, masks and saved screenshots are made,
// and the Windows bitmap file form that the game file stores images in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bk {

// Width × height pixels, row by row from the top. Each pixel is 4 bytes in the order
// blue, green, red, alpha, which reads as the 32-bit value 0xAARRGGBB on this machine.
struct TBitmap32 {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  TBitmap32() = default;
  TBitmap32(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}

  uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  bool operator==(const TBitmap32&) const = default;
};

inline uint32_t MakeBGRA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
}

// Decodes a Windows bitmap file (1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit
// fields, bottom-up or top-down). Pixels without an alpha channel get alpha 255.
// Returns nothing for anything else or for data that is cut short.
std::optional<TBitmap32> DecodeBitmapFile(std::span<const uint8_t> file);

// Encodes a 32-bit bottom-up Windows bitmap file; with keep_alpha false a 24-bit one.
std::vector<uint8_t> EncodeBitmapFile(const TBitmap32& bitmap, bool keep_alpha = false);

}  // namespace bk
