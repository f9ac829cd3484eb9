/*
 * Builds collision masks from an image's alpha channel and tests placed masks against points,
 * rectangles, ellipses, lines and one another. BuildMask fills a column-by-column bit array (index
 * x * height + y) and a box that is the whole image, a clamped manual box or the span of solid
 * pixels, then draws the chosen shape inside that box. PixelMapper undoes one mask's placement
 * (position, origin, scale, angle) so that each test can walk room pixels over the overlap of
 * boxes and look each one up in mask coordinates. Every test returns on its first hit.
 */
#include "runtime/Sprite_Mask.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace bk {

namespace {

// The automatic box of the pixels whose alpha is above `above`, and with `bits` those pixels
// themselves, set in the column-by-column mask. The image is read row by row, in order;
// each row is searched from both ends for its first and last solid pixel, and only the
// part between them is looked at pixel by pixel.
void ScanSolid(const TBitmap32& image, int32_t above, RRect& box, uint8_t* bits) {
  const int32_t w = image.width, h = image.height;
  const auto solid = [above](uint32_t p) { return int32_t(p >> 24) > above; };
  // The box starts reversed so that the first solid row sets it; with no solid pixel it keeps
  // these reversed bounds.
  box = {w - 1, h - 1, 0, 0};
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* row = image.pixels.data() + size_t(y) * size_t(w);
    int32_t first = 0, last = w - 1;
    while (first < w && !solid(row[first])) ++first;
    if (first == w) continue;
    while (!solid(row[last])) --last;
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
    if (bits)
      for (int32_t x = first; x <= last; ++x)
        bits[size_t(x) * size_t(h) + size_t(y)] = solid(row[x]) ? 1 : 0;
  }
}

}  // namespace

TMask BuildMask(const TBitmap32* image, int32_t tolerance, MaskShape shape, RRect manual_box,
                MaskBoxMode box_mode) {
  TMask mask;
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != size_t(image->width) * size_t(image->height))
    return mask;
  const int32_t w = image->width, h = image->height;
  mask.width = w;
  mask.height = h;
  mask.bits.assign(size_t(w) * size_t(h), 0);
  // At -1 every pixel counts as solid, since alpha is never below 0; at 255 no pixel does.
  const int32_t above = std::clamp(tolerance, -1, 255);
  const auto solid = [above](uint32_t p) { return int32_t(p >> 24) > above; };

  RRect& box = mask.bbox;
  switch (box_mode) {
    case kMaskBoxFull:
      box = {0, 0, w - 1, h - 1};
      break;
    case kMaskBoxManual:
      box.left = std::clamp(manual_box.left, 0, w - 1);
      box.top = std::clamp(manual_box.top, 0, h - 1);
      box.right = std::clamp(manual_box.right, 0, w - 1);
      box.bottom = std::clamp(manual_box.bottom, 0, h - 1);
      break;
    default:
      ScanSolid(*image, above, box, shape == kMaskPrecise ? mask.bits.data() : nullptr);
      // A precise mask with the automatic box already has its bits from the scan.
      if (shape == kMaskPrecise) return mask;
  }

  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // The half pixel makes the shape reach the edge pixels: for a box from 0 to 9, cx is 4.5 and rx
  // is 5, so pixel 0 gives dx = -0.9, which is inside.
  const double rx = cx - box.left + 0.5, ry = cy - box.top + 0.5;
  // A reversed box, such as a manual one with left 5 and right 4, gives rx 0 and leaves the mask
  // empty.
  if ((shape == kMaskDisk || shape == kMaskDiamond) && !(rx > 0 && ry > 0)) return mask;
  for (int32_t y = box.top; y <= box.bottom; ++y) {
    const uint32_t* row = image->pixels.data() + size_t(y) * size_t(w);
    for (int32_t x = box.left; x <= box.right; ++x) {
      bool bit;
      switch (shape) {
        case kMaskRectangle:
          bit = true;
          break;
        case kMaskDisk: {
          double dx = (x - cx) / rx, dy = (y - cy) / ry;
          bit = dx * dx + dy * dy < 1;
          break;
        }
        case kMaskDiamond:
          bit = std::abs(x - cx) / rx + std::abs(y - cy) / ry < 1;
          break;
        default:
          // Precise shape with a full or manual box: each pixel of the box is tested by alpha.
          bit = solid(row[x]);
      }
      if (bit) mask.Set(x, y, true);
    }
  }
  return mask;
}

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// The inverse transform of one placed mask, worked out once per test.
class PixelMapper {
 public:
  explicit PixelMapper(const RPlacedMask& placed) : p_(placed), t_(placed.transform) {
    // The angle is in degrees and negated to undo the rotation; cosine and sine are worked out
    // once per mapper.
    if (t_.angle != 0) {
      c_ = std::cos(-t_.angle * kDegrees);
      s_ = std::sin(-t_.angle * kDegrees);
    }
  }

  // The general paths; shifted is for the mask-against-mask shortcut of two plain masks.
  bool Hit(double px, double py, bool shifted = false) const {
    const TMask& m = *p_.mask;
    double mx, my;
    if (shifted) {
      // Only the offset is applied here, with no scale, rotation or flooring, so integer room
      // pixels land on integer mask pixels.
      mx = px + t_.origin_x - t_.x;
      my = py + t_.origin_y - t_.y;
    } else if (t_.angle == 0) {
      mx = std::floor(t_.origin_x + (px - t_.x) / t_.xscale);
      my = std::floor(t_.origin_y + (py - t_.y) / t_.yscale);
    } else {
      double dx = px - t_.x, dy = py - t_.y;
      mx = std::floor((dx * c_ + dy * s_) / t_.xscale + t_.origin_x);
      my = std::floor((dy * c_ - dx * s_) / t_.yscale + t_.origin_y);
    }
    // Written negated so that NaN coordinates also miss.
    if (!(mx >= 0 && mx < m.width && my >= 0 && my < m.height)) return false;
    return m.bits[size_t(mx) * size_t(m.height) + size_t(my)] != 0;
  }

 private:
  const RPlacedMask& p_;
  const RMaskTransform& t_;
  double c_ = 1, s_ = 0;
};

// Bounds are inclusive; false when the boxes share no pixel.
bool Intersect(const RRect& a, const RRect& b, RRect& out) {
  out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return out.left <= out.right && out.top <= out.bottom;
}

}  // namespace

bool MaskHasPixel(const RPlacedMask& placed, double px, double py) {
  return PixelMapper(placed).Hit(px, py);
}

bool MasksCollide(const RPlacedMask& a, const RPlacedMask& b) {
  RRect region;
  if (!Intersect(a.box, b.box, region)) return false;
  // Both masks are walked over every pixel of the shared box, column by column.
  bool shifted = a.transform.Plain() && b.transform.Plain();
  PixelMapper ma(a), mb(b);
  for (int64_t x = region.left; x <= region.right; ++x)
    for (int64_t y = region.top; y <= region.bottom; ++y)
      if (ma.Hit(x, y, shifted) && mb.Hit(x, y, shifted)) return true;
  return false;
}

bool MaskMeetsPoint(const RPlacedMask& placed, double px, double py) {
  return MaskHasPixel(placed, px, py);
}

bool MaskMeetsRectangle(const RPlacedMask& placed, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RRect region;
  // Inclusive corners: a rectangle from (2, 2) to (2, 2) tests the single pixel (2, 2).
  if (!Intersect(placed.box, {x1, y1, x2, y2}, region)) return false;
  PixelMapper m(placed);
  for (int64_t x = region.left; x <= region.right; ++x)
    for (int64_t y = region.top; y <= region.bottom; ++y)
      if (m.Hit(x, y)) return true;
  return false;
}

bool MaskMeetsEllipse(const RPlacedMask& placed, double x1, double y1, double x2, double y2) {
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  double rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  // Only whole pixels inside the ellipse's bounds are tested.
  RRect shape{int32_t(std::ceil(std::min(x1, x2))), int32_t(std::ceil(std::min(y1, y2))),
              int32_t(std::floor(std::max(x1, x2))), int32_t(std::floor(std::max(y1, y2)))};
  if (rx == 0 || ry == 0)  // a flat ellipse is the line it covers
    return MaskMeetsRectangle(placed, shape.left, shape.top, shape.right, shape.bottom);
  RRect region;
  if (!Intersect(placed.box, shape, region)) return false;
  PixelMapper m(placed);
  for (int64_t x = region.left; x <= region.right; ++x)
    for (int64_t y = region.top; y <= region.bottom; ++y) {
      double dx = (x - cx) / rx, dy = (y - cy) / ry;
      // The pixel must lie inside the ellipse, its edge included, and be set in the mask.
      if (dx * dx + dy * dy <= 1 && m.Hit(x, y)) return true;
    }
  return false;
}

bool MaskMeetsLine(const RPlacedMask& placed, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A horizontal or vertical line is tested as a rectangle one pixel thick.
  if (x1 == x2 || y1 == y2)
    return MaskMeetsRectangle(placed, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                              std::max(y1, y2));
  PixelMapper m(placed);
  const RRect& box = placed.box;
  // 64-bit steps: a box or line at the edge of the 32-bit range must not overflow.
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  // Steps along the longer axis, so each step moves at most one pixel on the other; the loop is
  // clipped to the mask's box on the stepping axis only.
  if (std::abs(bx - ax) >= std::abs(by - ay)) {
    if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
    double slope = double(by - ay) / double(bx - ax);
    for (int64_t x = std::max<int64_t>(ax, box.left); x <= std::min<int64_t>(bx, box.right); ++x)
      if (m.Hit(double(x), double(ay) + double(x - ax) * slope)) return true;
  } else {
    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
    double slope = double(bx - ax) / double(by - ay);
    for (int64_t y = std::max<int64_t>(ay, box.top); y <= std::min<int64_t>(by, box.bottom); ++y)
      if (m.Hit(double(ax) + double(y - ay) * slope, double(y))) return true;
  }
  return false;
}

}  // namespace bk
