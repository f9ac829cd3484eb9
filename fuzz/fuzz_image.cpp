// libFuzzer target: any bytes read as an image file (PNG, JPEG, Windows bitmap, each GIF
// frame), a sprite file or a background file either fail or give images whose pixel count
// matches their size, within the memory bound for the file's size; a sprite or background
// read writes back to a file that reads to the same images.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/Platform_Image.h"
#include "resources/Image_Resource_File.h"
#include "support/Support_Bitmap.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckPixels(std::span<const uint8_t> file, int w, int h, size_t pixels, size_t frames) {
  Require(w > 0 && h > 0 && pixels == size_t(w) * size_t(h));
  Require(bk::image_size_plausible(file.size(), uint64_t(pixels) * 4 * frames));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  if (bk::decode_image(file, w, h, pixels)) CheckPixels(file, w, h, pixels.size(), 1);
  std::vector<std::vector<uint32_t>> frames;
  if (bk::decode_gif_frames(file, w, h, frames))
    for (const auto& frame : frames) CheckPixels(file, w, h, frame.size(), frames.size());
  (void)bk::DecodeBitmapFile(file);

  bk::RSpriteFile sprite;
  if (bk::ReadSpriteFile(file, sprite)) {
    bk::RSpriteFile again;
    Require(bk::ReadSpriteFile(bk::WriteSpriteFile(sprite), again));
    Require(again.images == sprite.images && again.origin_x == sprite.origin_x &&
            again.bbox == sprite.bbox);
  }
  bk::TBitmap32 picture;
  if (bk::ReadBackgroundFile(file, picture)) {
    bk::TBitmap32 again;
    Require(bk::ReadBackgroundFile(bk::WriteBackgroundFile(picture), again) && again == picture);
  }
  return 0;
}
