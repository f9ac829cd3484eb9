// Sprites: sub-images with their collision masks as the game file stores them, and the
// stored forms of a 32-bit bitmap and of a mask that backgrounds and fonts share.
#pragma once

#include <cstdint>
#include <vector>

#include "support/Support_Bitmap.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kSpriteVersion = 800;
constexpr int32_t kBitmapVersion = 800;
constexpr int32_t kMaskVersion = 800;

struct RRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RRect&) const = default;
};

// A collision mask: one boolean a pixel, kept column by column (bits[x * height + y]).
// Outside the box every bit is false.
struct TMask {
  int32_t width = 0;
  int32_t height = 0;
  RRect bbox;
  std::vector<uint8_t> bits;

  bool At(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           bits[size_t(x) * size_t(height) + size_t(y)];
  }
  void Set(int32_t x, int32_t y, bool value) {
    bits[size_t(x) * size_t(height) + size_t(y)] = value;
  }
  bool operator==(const TMask&) const = default;
};

// The stored bitmap: version, width, height, then the pixels in one block. False for a wrong
// version, a negative size or a block too short; the bitmap is then left empty. Errors
// inside the read are caught and give false too.
bool ReadStoredBitmap(CStream& s, TBitmap32& bitmap);
void WriteStoredBitmap(CStream& s, const TBitmap32& bitmap);

// The stored mask: version, width, height, the box as left, right, bottom, top, then
// height × width booleans row by row. False for a wrong version or a negative size.
bool ReadStoredMask(CStream& s, TMask& mask);
void WriteStoredMask(CStream& s, const TMask& mask);

// The precise mask of an image: solid where alpha is above the tolerance, the box the
// smallest one holding every solid pixel (inverted for a fully transparent image).
TMask MaskFromAlpha(const TBitmap32& image, int tolerance = 0);
// Makes mask the union with other: boxes joined, bits combined where both have them.
void MergeMask(TMask& mask, const TMask& other);

class CSprite {
 public:
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  std::vector<TBitmap32> images;
  bool separate_masks = false;
  std::vector<TMask> masks;  // one a sub-image when separate, otherwise one; none without images
  RRect bbox;                // union of the masks' boxes, computed when loaded
  std::vector<int32_t> textures;  // one a sub-image once the display exists

  int32_t ImageCount() const { return int32_t(images.size()); }
  int32_t Width() const { return images.empty() ? 0 : images[0].width; }
  int32_t Height() const { return images.empty() ? 0 : images[0].height; }

  // The record after the exists flag and the name. False for a wrong version or a damaged
  // mask; a sub-image whose bitmap fails stays empty and the sprite still loads.
  bool Read(CStream& s);
  void Write(CStream& s) const;
  void ComputeBoundingBox();
  // Builds the masks from the images' alpha (one merged mask unless separate).
  void ComputeMasks(int tolerance = 0);
};

}  // namespace bk
