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

// PNG form with the alpha channel; empty on failure. Decoding accepts any PNG.
std::vector<uint8_t> EncodePngFile(const TBitmap32& bitmap);
std::optional<TBitmap32> DecodePngFile(std::span<const uint8_t> file);

// Image operations applied before images become textures. Colours here are pixel values
// (0xAARRGGBB).

// Every pixel whose red, green and blue each lie within `tolerance` of `old_color` (and, with
// `with_alpha`, its alpha too) takes the red, green and blue of `new_color`, and with
// `set_alpha` also its alpha.
void replace_color(TBitmap32& bitmap, uint32_t old_color, int tolerance, uint32_t new_color, bool with_alpha,
                   bool set_alpha);
// Pixels within `tolerance` of `color` become that colour with alpha 0.
void make_transparent(TBitmap32& bitmap, uint32_t color, int tolerance);
// The same with the colour of the bottom-left pixel and no tolerance.
void make_transparent_from_corner(TBitmap32& bitmap);
// Over the common area: alpha × (red + green + blue of the other image's pixel) / 765.
void alpha_from_image(TBitmap32& bitmap, const TBitmap32& other);
// Next to every fully transparent pixel, the pixels of the 3×3 neighbourhood with alpha of at
// least 32 lose 32. Which pixels count as transparent is decided on the image as it was
// before, so the fading does not creep on through pixels it has just faded.
void smooth_edges(TBitmap32& bitmap);
// Fully transparent pixels take the colour of a neighbour that is not (left, right, upper,
// lower, in that order) and stay transparent, so that filtering does not darken edges.
void bleed_colors(TBitmap32& bitmap);
// Sets every alpha to 255.
void make_opaque(TBitmap32& bitmap);

}  // namespace bk
