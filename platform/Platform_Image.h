// PNG encoding and the decoding of image files into 32-bit pixel blocks (0xAARRGGBB, rows
// from the top).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bk {

// Encodes w×h pixels as a PNG with an alpha channel. Empty on failure.
std::vector<uint8_t> encode_png(int w, int h, const uint32_t* pixels);

// Decodes a PNG (or another format the decoder knows) into 0xAARRGGBB pixels.
bool decode_png(std::span<const uint8_t> file, int& w, int& h, std::vector<uint32_t>& pixels);

// The most pixel bytes (4 a pixel, every frame counted) one decoded image file may take, and
// the most it may take per byte of the file: no image format here packs more pixels into a
// byte than that, so a header declaring a larger image is damaged and is refused before any
// pixel memory is reserved. Small files may always decode to kImageFloorBytes.
constexpr size_t kMaxDecodedImageBytes = size_t(512) << 20;
constexpr size_t kImageBytesPerFileByte = 4200;
constexpr size_t kImageFloorBytes = size_t(4) << 20;
// Whether pixel_bytes of decoded image fit the bounds above for a file of file_size bytes.
bool image_size_plausible(size_t file_size, uint64_t pixel_bytes);

// Decodes a PNG, JPEG, GIF (its first frame) or Windows bitmap file into 0xAARRGGBB pixels.
// False for anything else, for data cut short and for an implausible declared size.
bool decode_image(std::span<const uint8_t> file, int& w, int& h, std::vector<uint32_t>& pixels);

// Every frame of a GIF, each the GIF's full size, composed as the animation shows it. False
// for a file that is not a GIF, is damaged or declares more frames or pixels than it could
// hold.
bool decode_gif_frames(std::span<const uint8_t> file, int& w, int& h,
                       std::vector<std::vector<uint32_t>>& frames);
// The number of images a GIF holds, read from its block structure without decoding; -1 for
// a file whose structure is not a GIF's.
int gif_frame_count(std::span<const uint8_t> file);

}  // namespace bk
