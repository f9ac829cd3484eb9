// Backgrounds: one picture each.
#pragma once

#include <cstdint>

#include "support/Support_Bitmap.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kBackgroundVersion = 710;

class CBackground {
 public:
  TBitmap32 image;
  int32_t texture = -1;  // set once the display exists

  // The record after the exists flag and the name; false for a wrong version. A picture
  // whose stored bitmap fails stays empty.
  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
