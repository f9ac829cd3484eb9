/*
 * Converts between Windows bitmap files and TBitmap32. Decoding reads the 14-byte file header and
 * the info header, which is either the 12-byte core form or one of 40 bytes or more. It checks
 * each size against the buffer before reading, builds a palette or colour masks, then copies the
 * pixel rows from the stored offset into a top-first image. Encoding writes a bottom-up 24-bit
 * file, or a 32-bit file with bit-field masks when alpha is kept, with each row padded to four
 * bytes.
 */
#include "support/Support_Bitmap.h"

#include <bit>
#include <cstring>

namespace bk {
namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Scales the bits selected by mask to 0..255.
uint8_t Channel(uint32_t value, uint32_t mask) {
  // Scales by the field's full value: for the 16-bit red mask 0x7C00 the shift is 10 and max is
  // 31, so a field of 31 gives 255 and 16 gives 16*255/31 = 131.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  uint32_t max = mask >> shift;
  return uint8_t(((value & mask) >> shift) * 255u / max);
}

}  // namespace

std::optional<TBitmap32> DecodeBitmapFile(std::span<const uint8_t> file) {
  constexpr size_t kFileHeader = 14;
  if (file.size() < kFileHeader + 12 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  const uint8_t* info = file.data() + kFileHeader;
  uint32_t info_size = Le32(info);
  // The info header must fit in the file so that the fixed-offset reads below stay inside the
  // buffer.
  if (info_size < 12 || info_size > file.size() - kFileHeader) return std::nullopt;
  int64_t width, height;
  int bits;
  uint32_t compression = 0, colours_used = 0;
  if (info_size == 12) {  // the old core header
    width = Le16(info + 4);
    height = int16_t(Le16(info + 6));
    bits = Le16(info + 10);
  } else {
    if (info_size < 40) return std::nullopt;
    width = int32_t(Le32(info + 4));
    height = int32_t(Le32(info + 8));
    bits = Le16(info + 14);
    compression = Le32(info + 16);
    colours_used = Le32(info + 32);
  }
  bool top_down = height < 0;
  if (top_down) height = -height;
  // A negative height marks top-down rows; the limits keep width and height, and the row
  // arithmetic below, within range.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return std::nullopt;
  if (compression != 0 && compression != 3) return std::nullopt;  // no run-length forms

  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0, alpha_mask = 0;
  if (bits == 16) {
    red_mask = 0x7C00, green_mask = 0x03E0, blue_mask = 0x001F;
  } else if (bits == 32) {
    red_mask = 0xFF0000, green_mask = 0xFF00, blue_mask = 0xFF;
  }
  size_t after_info = kFileHeader + info_size;
  if (compression == 3) {
    if (bits != 16 && bits != 32) return std::nullopt;
    const uint8_t* masks = info + 40;
    // A header of 52 bytes or more carries the red, green and blue masks itself; one of 56 or more
    // also carries the alpha mask.
    if (info_size >= 52) {
      masks = info + 40;
    } else {  // the masks follow a plain 40-byte header
      if (file.size() < after_info + 12) return std::nullopt;
      masks = file.data() + after_info;
      after_info += 12;
    }
    red_mask = Le32(masks), green_mask = Le32(masks + 4), blue_mask = Le32(masks + 8);
    if (info_size >= 56) alpha_mask = Le32(info + 52);
  }

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    if (bits != 1 && bits != 4 && bits != 8) return std::nullopt;
    // A colour count of zero means all 2^bits entries. Padding the palette to 256 black entries
    // keeps any index a pixel holds inside it.
    size_t count = colours_used ? colours_used : (1u << bits);
    if (count > 256) return std::nullopt;
    size_t entry = info_size == 12 ? 3 : 4;
    if (file.size() < after_info + count * entry) return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = file.data() + after_info + i * entry;
      palette.push_back(MakeBGRA(e[2], e[1], e[0], 255));
    }
    palette.resize(256, MakeBGRA(0, 0, 0, 255));
  } else if (bits != 16 && bits != 24 && bits != 32) {
    return std::nullopt;
  }

  uint32_t offset = Le32(file.data() + 10);
  // Rows are padded to a multiple of four bytes: width 3 at 24 bits needs 9 bytes and takes 12.
  size_t row_bytes = ((size_t(width) * bits + 31) / 32) * 4;
  // Dividing, not multiplying, checks that height rows fit after offset without overflow.
  if (offset > file.size() || (file.size() - offset) / row_bytes < size_t(height))
    return std::nullopt;

  TBitmap32 bitmap{static_cast<int>(width), static_cast<int>(height)};
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = file.data() + offset + row * row_bytes;
    int y = int(top_down ? row : height - 1 - row);
    uint32_t* dst = &bitmap.pixels[size_t(y) * width];
    for (int64_t x = 0; x < width; ++x) {
      switch (bits) {
        case 1:
          // Bits run from the high bit of each byte, so x = 10 reads bit 5 of byte 1; at 4 bits an
          // even x takes the high nibble.
          dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
          break;
        case 8:
          dst[x] = palette[src[x]];
          break;
        case 24:
          dst[x] = MakeBGRA(src[3 * x + 2], src[3 * x + 1], src[3 * x], 255);
          break;
        default: {
          uint32_t v = bits == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
          // When no alpha mask was read, the pixel is opaque.
          uint8_t a = alpha_mask ? Channel(v, alpha_mask) : 255;
          dst[x] = MakeBGRA(Channel(v, red_mask), Channel(v, green_mask), Channel(v, blue_mask), a);
        }
      }
    }
  }
  return bitmap;
}

std::vector<uint8_t> EncodeBitmapFile(const TBitmap32& bitmap, bool keep_alpha) {
  int bits = keep_alpha ? 32 : 24;
  uint32_t info_size = keep_alpha ? 56 : 40;
  size_t row_bytes = ((size_t(bitmap.width) * bits + 31) / 32) * 4;
  uint32_t offset = 14 + info_size;
  std::vector<uint8_t> out;
  out.reserve(offset + row_bytes * bitmap.height);
  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(offset + row_bytes * bitmap.height));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, info_size);
  Put32(out, uint32_t(bitmap.width));
  Put32(out, uint32_t(bitmap.height));
  Put16(out, 1);
  Put16(out, uint16_t(bits));
  // Compression 3 with the four masks below lets the decoder above read alpha back from the 32-bit
  // form.
  Put32(out, keep_alpha ? 3 : 0);
  Put32(out, uint32_t(row_bytes * bitmap.height));
  // These two words fill the resolution fields, and the zeros after them leave both colour counts
  // unset.
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  if (keep_alpha) {
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
  }
  // Rows are written last first because the height is stored as a positive number, which marks a
  // bottom-up file.
  for (int y = bitmap.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < bitmap.width; ++x) {
      uint32_t p = bitmap.At(x, y);
      out.push_back(uint8_t(p));
      out.push_back(uint8_t(p >> 8));
      out.push_back(uint8_t(p >> 16));
      if (keep_alpha) out.push_back(uint8_t(p >> 24));
    }
    // Zero padding makes each row row_bytes long, matching the image size written in both headers.
    out.resize(start + row_bytes, 0);
  }
  return out;
}

}  // namespace bk
