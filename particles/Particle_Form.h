// The 14 built-in particle shapes: white 64 × 64 images whose grey-level alpha draws the
// named form (pixel, disk, square, line, star, circle, ring, sphere, flare, spark, explosion,
// cloud, smoke, snow), centred on (32, 32). The masks are computed once, the first time they
// are asked for; their textures are made per texture table when first drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bk {

constexpr int kShapeSize = 64;
constexpr int kShapeOrigin = 32;

// Alpha bytes, row by row from the top, of shape 0..13.
const std::array<std::vector<uint8_t>, 14>& particle_shape_masks();

}  // namespace bk
