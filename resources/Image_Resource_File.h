// The sprite file and the background file that games load at run time, each a magic number
// followed by one compressed block, with their writers beside them.
//
// Sprite file: 1234321, then the block: version 800; origin x, origin y; the image count and
// that many stored bitmaps; the mask shape and tolerance; separate masks; the bounding-box
// kind; the box as left, right, bottom, top. The masks are not stored: the reader's caller
// builds them from these values.
// Background file: 1234321, then the block: version 710; a boolean and six integers that
// are read and not used; one stored bitmap.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "resources/Sprite_Class.h"
#include "support/Support_Bitmap.h"

namespace bk {

constexpr int32_t kImageFileMagic = 1234321;
constexpr int32_t kSpriteFileVersion = 800;
constexpr int32_t kBackgroundFileVersion = 710;

struct RSpriteFile {
  int32_t origin_x = 0, origin_y = 0;
  std::vector<TBitmap32> images;
  int32_t mask_shape = 0;
  int32_t tolerance = 0;
  bool separate_masks = false;
  int32_t bbox_mode = 0;
  RRect bbox;
};

// False for a wrong magic number or version and for a damaged or short file (every image
// must be read whole).
bool ReadSpriteFile(std::span<const uint8_t> bytes, RSpriteFile& sprite);
std::vector<uint8_t> WriteSpriteFile(const RSpriteFile& sprite);

bool ReadBackgroundFile(std::span<const uint8_t> bytes, TBitmap32& image);
std::vector<uint8_t> WriteBackgroundFile(const TBitmap32& image);

}  // namespace bk
