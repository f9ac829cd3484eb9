// A headless game for the resource functions: code run with the runtime, the last error's
// text, and small image, GIF, sprite and sound files written into the test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Graphics_Bitmap_Ops.h"
#include "runtime/Runtime_Fixture.h"
#include "support/Support_File.h"

namespace bk {

class ResourceTest : public RuntimeTest {
 protected:
  // Runs a program and gives its result; a compile or run error fails the test.
  RValue Run(const std::string& code) {
    RValue v = Exec(code);
    if (v.IsString() && v.ToStdString().rfind("ERROR: ", 0) == 0)
      ADD_FAILURE() << code << "\n" << v.ToStdString();
    return v;
  }
  double Real(const std::string& code) { return Run(code).Real(); }
  std::string Str(const std::string& code) { return Run(code).ToStdString(); }
  // The text of the last error shown since the previous call ("" when none).
  std::string TakeError() {
    const std::string text = Exec("return error_last").ToStdString();
    Exec("error_last = ''; error_occurred = false");
    return text;
  }

  // A path in the test's folder, as the game names it.
  std::string Path(const std::string& name) { return (folder / name).string(); }
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(WriteWholeFile(
        folder / name,
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    return Path(name);
  }
  std::string WritePng(const std::string& name, const TBitmap32& image) {
    return WriteFile(name, EncodePngFile(image));
  }
};

// An image whose columns take the colours in turn, one colour for each run of `run` columns.
inline TBitmap32 Stripes(int w, int h, std::vector<uint32_t> colors, int run) {
  TBitmap32 image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = colors[size_t(x / run) % colors.size()];
  return image;
}

// A GIF of `frames` frames of w × h, frame k filled with palette colour k % 4 (red, green,
// blue, white). Its LZW codes are 3 bits wide: a clear code before every two pixels keeps
// the table from growing.
std::vector<uint8_t> TinyGif(int w, int h, int frames);
// A GIF built frame by frame: the header and a palette of red, green, blue and white, then
// frames of w × h at (x, y) in one palette colour, each with its disposal method; the
// caller ends it with 0x3B.
std::vector<uint8_t> GifCanvas(int w, int h);
void GifFrame(std::vector<uint8_t>& out, int x, int y, int w, int h, int index, int disposal);
// A GIF whose header declares a w × h canvas holding `frames` frames of one pixel each.
std::vector<uint8_t> GifOfTinyFrames(int w, int h, int frames);

}  // namespace bk
