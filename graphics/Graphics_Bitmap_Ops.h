// Image operations on 32-bit bitmaps applied before images become textures, and the PNG
// form of a bitmap.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "support/Support_Bitmap.h"

namespace bk {

// PNG form with the alpha channel; empty on failure. Decoding accepts any PNG.
std::vector<uint8_t> EncodePngFile(const TBitmap32& bitmap);
std::optional<TBitmap32> DecodePngFile(std::span<const uint8_t> file);

// Image operations applied before images become textures. Colours here are pixel values
// (0xAARRGGBB).

// Every pixel whose red, green and blue each lie within `tolerance` of `old_color` (and, with
// `with_alpha`, its alpha too) takes the red, green and blue of `new_color`, and with
// `set_alpha` also its alpha.
void replace_color(TBitmap32& bitmap, uint32_t old_color, int tolerance, uint32_t new_color,
                   bool with_alpha, bool set_alpha);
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
