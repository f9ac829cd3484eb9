// Collision masks: building a mask from an image or a shape, and testing masks placed in the
// room against each other and against points, rectangles, ellipses and lines.
//
// A mask is placed by a transform: the instance's position rounded to integers, the
// sprite's origin, the scales and the angle. A room pixel is mapped back into the mask
// through the inverse of that transform; it counts when it lands on a set bit.
#pragma once

#include <cstdint>

#include "resources/Sprite_Class.h"
#include "support/Support_Bitmap.h"

namespace bk {

enum MaskShape : int32_t { kMaskPrecise = 0, kMaskRectangle = 1, kMaskDisk = 2, kMaskDiamond = 3 };
enum MaskBoxMode : int32_t { kMaskBoxAutomatic = 0, kMaskBoxFull = 1, kMaskBoxManual = 2 };

// Builds the mask of an image. Automatic boxes hold every pixel whose alpha is above the
// tolerance (a fully transparent image gives an inverted box and no bits); a manual box is
// clamped to the image. Only bits inside the box are set, by the shape. Without an image
// the mask is empty with size and box 0.
TMask BuildMask(const TBitmap32* image, int32_t tolerance, MaskShape shape, RRect manual_box,
                MaskBoxMode box_mode);

struct RMaskTransform {
  int32_t x = 0;  // the instance position, rounded
  int32_t y = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  double xscale = 1;
  double yscale = 1;
  double angle = 0;  // degrees, counter-clockwise

  bool Plain() const { return xscale == 1 && yscale == 1 && angle == 0; }
};

// A mask placed in the room, with the room box that holds it (inclusive edges).
struct RPlacedMask {
  const TMask* mask;
  RRect box;
  RMaskTransform transform;
};

// Whether the room pixel (px, py) lands on a set bit of the placed mask.
bool MaskHasPixel(const RPlacedMask& placed, double px, double py);

bool MasksCollide(const RPlacedMask& a, const RPlacedMask& b);
bool MaskMeetsPoint(const RPlacedMask& placed, double px, double py);
// The rectangle's corners are inclusive and in order (x1 <= x2, y1 <= y2).
bool MaskMeetsRectangle(const RPlacedMask& placed, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The ellipse inside the rectangle (x1, y1)..(x2, y2).
bool MaskMeetsEllipse(const RPlacedMask& placed, double x1, double y1, double x2, double y2);
bool MaskMeetsLine(const RPlacedMask& placed, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace bk
