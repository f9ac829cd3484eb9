// Painting the runner's own dialogs into a 32-bit bitmap: filled boxes, frames and text in
// a system font found by name, size and style.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform_Glyphs.h"
#include "support/Support_Bitmap.h"

namespace bk {

// Colours are 0xBBGGRR as the game gives them.
uint32_t PixelOf(int32_t color);

class CDialogFont {
 public:
  // style: 1 bold, 2 italic, 3 both. A font that cannot be found falls back to the
  // system's sans-serif one; without any font, text has a width but draws nothing.
  CDialogFont(const std::string& name, int32_t size, int32_t style);
  int LineHeight() const { return line_height_; }
  int Width(std::string_view text) const;
  void Draw(TBitmap32& target, int x, int y, std::string_view text, int32_t color) const;

 private:
  platform::RGlyphSheet sheet_;
  bool loaded_ = false;
  int line_height_ = 16;
};

void FillBox(TBitmap32& target, int x, int y, int w, int h, int32_t color);
void FrameBox(TBitmap32& target, int x, int y, int w, int h, int32_t color);
// An image stretched over a box, blended by its alpha over what is there.
void StretchImage(TBitmap32& target, int x, int y, int w, int h, const TBitmap32& image);

// Text broken into lines: at "\r\n", "\n", "\r" and "#" (a "\#" stays a "#"), then at
// spaces so that no line is wider than max_width where a space allows it.
std::vector<std::string> BreakLines(const std::string& text, const CDialogFont& font,
                                    int max_width);

}  // namespace bk
