// PNG encoding and decoding of 32-bit pixel blocks (0xAARRGGBB, rows from the top).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bk {

// Encodes w×h pixels as a PNG with an alpha channel. Empty on failure.
std::vector<uint8_t> encode_png(int w, int h, const uint32_t* pixels);

// Decodes a PNG (or another format the decoder knows) into 0xAARRGGBB pixels.
bool decode_png(std::span<const uint8_t> file, int& w, int& h, std::vector<uint32_t>& pixels);

}  // namespace bk
