/*
 * Builds small GIF files in memory: a header with a logical screen and a four-colour global
 * palette, then frames. Each frame carries a disposal method and fills its rectangle with one
 * palette colour, using 3-bit LZW codes. GifCanvas returns only the header, so its caller appends
 * GifFrame calls and the trailer itself.
 */
#include "resfuncs/Resource_Fixture.h"

namespace bk {

namespace {

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// The header, the logical screen and a 4-colour global palette.
std::vector<uint8_t> GifHeader(int w, int h) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, w);
  Put16(out, h);
  out.insert(out.end(), {0x81, 0, 0});  // global palette of 4 entries
  const uint8_t palette[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  out.insert(out.end(), std::begin(palette), std::end(palette));
  return out;
}

}  // namespace

void GifFrame(std::vector<uint8_t>& out, int x, int y, int w, int h, int index, int disposal) {
  // The disposal method sits in bits 2 to 4 of the packed byte; the other fields stay 0.
  out.insert(out.end(), {0x21, 0xF9, 4, uint8_t(disposal << 2), 0, 0, 0, 0});
  out.push_back(0x2C);
  Put16(out, x);
  Put16(out, y);
  Put16(out, w);
  Put16(out, h);
  out.push_back(0);
  out.push_back(2);  // LZW minimum code size
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int count = 0;
  // Codes are packed from the low bit. emit(4) then emit(1) leave bits at 12 with count 6. A
  // further emit(4) makes 268 with count 9, pushes 12, and keeps 1 with count 1.
  auto emit = [&](int code) {
    bits |= uint32_t(code) << count;
    count += 3;
    while (count >= 8) {
      data.push_back(uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  const int pixels = w * h;
  for (int i = 0; i < pixels; ++i) {
    if (i % 2 == 0) emit(4);  // clear
    emit(index);
  }
  emit(5);  // end of information
  if (count > 0) data.push_back(uint8_t(bits));
  // Data goes out in sub-blocks of at most 255 bytes, each led by its length, so 300 bytes become
  // 255 and 45. The 0 after them ends the image.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  out.push_back(0);
}

namespace {

// One image of w × h at (0, 0) filled with colour `index`, kept under the next frame.
void GifImage(std::vector<uint8_t>& out, int w, int h, int index) {
  GifFrame(out, 0, 0, w, h, index, 1);
}

}  // namespace

std::vector<uint8_t> GifCanvas(int w, int h) {
  return GifHeader(w, h);
}

std::vector<uint8_t> TinyGif(int w, int h, int frames) {
  std::vector<uint8_t> out = GifHeader(w, h);
  for (int k = 0; k < frames; ++k) GifImage(out, w, h, k % 4);
  out.push_back(0x3B);
  return out;
}

std::vector<uint8_t> GifOfTinyFrames(int w, int h, int frames) {
  std::vector<uint8_t> out = GifHeader(w, h);
  for (int k = 0; k < frames; ++k) GifImage(out, 1, 1, k % 4);
  out.push_back(0x3B);
  return out;
}

}  // namespace bk
