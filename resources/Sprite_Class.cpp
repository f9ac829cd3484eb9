/*
 * Converts bitmaps, collision masks and sprites between their stored and in-memory forms, and
 * builds masks from image alpha. Pixels are read straight from the stream's buffer as
 * little-endian words. Masks are stored row by row but kept column by column, so the mask reader
 * and writer reorder the cells while copying. A sprite record holds its origin, its sub-images and
 * the separate-masks flag, then either one mask per sub-image or a single shared one. The sprite's
 * box is then derived from the masks' boxes.
 */
#include "resources/Sprite_Class.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

namespace bk {

namespace {
// The little-endian 32-bit words of a byte range, one by one: a pixel vector built from them
// is allocated once at its size and written once, without being zeroed first.
class StoredWords {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = uint32_t;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = uint32_t;

  // Each step moves the byte pointer by 4, so the difference of two iterators is a count of words.
  // assign uses that count to size the vector once.
  explicit StoredWords(const uint8_t* p) : p_(p) {}
  uint32_t operator*() const {
    // The bytes are assembled explicitly, so the same pixel value results on any host byte order.
    return uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
  }
  uint32_t operator[](difference_type n) const { return *(*this + n); }
  StoredWords& operator++() { return *this += 1; }
  StoredWords operator++(int) { return std::exchange(*this, *this + 1); }
  StoredWords& operator--() { return *this += -1; }
  StoredWords operator--(int) { return std::exchange(*this, *this - 1); }
  StoredWords& operator+=(difference_type n) {
    p_ += 4 * n;
    return *this;
  }
  StoredWords& operator-=(difference_type n) { return *this += -n; }
  StoredWords operator+(difference_type n) const { return StoredWords(p_ + 4 * n); }
  StoredWords operator-(difference_type n) const { return StoredWords(p_ - 4 * n); }
  difference_type operator-(const StoredWords& other) const { return (p_ - other.p_) / 4; }
  auto operator<=>(const StoredWords&) const = default;

 private:
  const uint8_t* p_;
};

// Fresh memory for a large image is faulted in by one call instead of one fault per page
// while it is first written. Where the system cannot, the pages fault in as usual.
void FaultIn(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kPage = 4096;
  // Only buffers of at least 64 KiB get the call. The range is shrunk to whole pages inside the
  // buffer. For example, data at 0x1010 with size 0x20000 gives from 0x2000 and to 0x21000, so no
  // page lying partly outside the buffer is touched.
  if (size < 16 * kPage) return;
  uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}
}  // namespace

bool ReadStoredBitmap(CStream& s, TBitmap32& bitmap) {
  // bitmap is cleared first, and the new pixels are built in a separate bitmap that is moved in
  // only at the end. Every false return therefore leaves bitmap empty.
  bitmap = TBitmap32();
  try {
    if (s.ReadInteger() != kBitmapVersion) return false;
    int32_t width = s.ReadInteger();
    int32_t height = s.ReadInteger();
    if (width < 0 || height < 0) return false;
    // This is computed in 64 bits, where two int32 sides times 4 cannot overflow. For example,
    // 50000 × 50000 × 4 gives 10^10 bytes.
    uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    // A zero side means no length and no pixel block are stored. Width 0 and height 5 keep both
    // sizes with no pixels, matching WriteStoredBitmap, which stops after the sizes.
    if (bytes == 0) {
      bitmap.width = width;
      bitmap.height = height;
      return true;
    }
    // The pixel block, read in place: its first width × height × 4 bytes are the pixels.
    int32_t length = s.ReadInteger();
    // The block must fit within what remains of the stream and must hold at least the pixels. Any
    // bytes after the pixels are skipped along with the block.
    if (length < 0 || size_t(length) > s.Remaining() || uint64_t(length) < bytes) return false;
    TBitmap32 read;
    read.width = width;
    read.height = height;
    const uint8_t* p = s.Data() + s.Position();
    // reserve sets the final capacity first, so FaultIn can touch those pages before assign writes
    // them once through StoredWords.
    read.pixels.reserve(size_t(bytes / 4));
    FaultIn(read.pixels.data(), size_t(bytes));
    read.pixels.assign(StoredWords(p), StoredWords(p + bytes));
    // Skip passes the whole block, including any surplus, so the stream stops at the next field.
    s.Skip(size_t(length));
    bitmap = std::move(read);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

void WriteStoredBitmap(CStream& s, const TBitmap32& bitmap) {
  s.WriteInteger(kBitmapVersion);
  s.WriteInteger(bitmap.width);
  s.WriteInteger(bitmap.height);
  // A zero or negative side ends the record after the sizes, which is what ReadStoredBitmap
  // expects for zero sizes.
  if (bitmap.width <= 0 || bitmap.height <= 0) return;
  // Exactly width × height pixels follow, whatever the pixel array holds.
  size_t count = size_t(bitmap.width) * size_t(bitmap.height);
  std::vector<uint32_t> resized;
  const std::vector<uint32_t>* pixels = &bitmap.pixels;
  // A pixel array of the wrong length is copied and then cut or padded with 0. The written block
  // length therefore always equals width × height × 4.
  if (bitmap.pixels.size() != count) {
    resized = bitmap.pixels;
    resized.resize(count, 0);
    pixels = &resized;
  }
  s.WriteInteger(int32_t(count * 4));
  // On a little-endian host the words are already in stored byte order and go out in one write.
  // Otherwise each word is split into bytes, low byte first.
  if constexpr (std::endian::native == std::endian::little) {
    s.WriteBytes(pixels->data(), count * 4);
  } else {
    for (uint32_t pixel : *pixels) {
      uint8_t b[4] = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16),
                      uint8_t(pixel >> 24)};
      s.WriteBytes(b, 4);
    }
  }
}

bool ReadStoredMask(CStream& s, TMask& mask) {
  mask = TMask();
  if (s.ReadInteger() != kMaskVersion) return false;
  int32_t width = s.ReadInteger();
  int32_t height = s.ReadInteger();
  if (width < 0 || height < 0) return false;
  mask.bbox.left = s.ReadInteger();
  mask.bbox.right = s.ReadInteger();
  mask.bbox.bottom = s.ReadInteger();
  mask.bbox.top = s.ReadInteger();
  uint64_t cells = uint64_t(width) * uint64_t(height);
  // The check divides Remaining instead of multiplying cells, so cells × 4 cannot overflow and the
  // reads below stay inside the stream. Unlike the other failures here, this one throws rather
  // than returning false.
  if (cells > s.Remaining() / 4) throw StreamError("Stream read error");
  mask.width = width;
  mask.height = height;
  // bits is zeroed at its full size before any Set, since Set indexes it directly.
  mask.bits.assign(size_t(cells), 0);
  // Row by row in the stream, column by column in memory; each boolean is true when its
  // signed 32-bit value is above 0.
  const uint8_t* p = s.Data() + s.Position();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x, p += 4) {
      int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                          uint32_t(p[3]) << 24);
      // Example: a stored 1 sets the bit, while 0 or any negative value such as -1 leaves it
      // clear.
      if (v > 0) mask.Set(x, y, true);
    }
  }
  s.Skip(size_t(cells) * 4);
  return true;
}

void WriteStoredMask(CStream& s, const TMask& mask) {
  s.WriteInteger(kMaskVersion);
  s.WriteInteger(mask.width);
  s.WriteInteger(mask.height);
  s.WriteInteger(mask.bbox.left);
  s.WriteInteger(mask.bbox.right);
  s.WriteInteger(mask.bbox.bottom);
  s.WriteInteger(mask.bbox.top);
  // Each cell is a 32-bit little-endian value with only its low byte used: 1 for solid, 0
  // otherwise. y is the outer loop, which gives the row-by-row stored order.
  std::vector<uint8_t> bytes(size_t(mask.width) * size_t(mask.height) * 4, 0);
  uint8_t* p = bytes.data();
  for (int32_t y = 0; y < mask.height; ++y)
    for (int32_t x = 0; x < mask.width; ++x, p += 4) p[0] = mask.At(x, y) ? 1 : 0;
  s.WriteBytes(bytes.data(), bytes.size());
}

TMask MaskFromAlpha(const TBitmap32& image, int tolerance) {
  TMask mask;
  mask.width = image.width;
  mask.height = image.height;
  mask.bits.assign(size_t(image.width) * size_t(image.height), 0);
  // RRect lists left, top, right, bottom, so the box starts inverted, with left at the last column
  // and right at 0. Every solid pixel then widens it.
  mask.bbox = {image.width - 1, image.height - 1, 0, 0};
  // An image with no pixels gets an all-zero box and no bits are set.
  if (image.pixels.empty()) {
    mask.bbox = {};
    return mask;
  }
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      // Alpha is the pixel's top byte. With tolerance 0 only alpha 0 counts as empty; with
      // tolerance 128, alpha up to 128 counts as empty.
      if (int(image.At(x, y) >> 24) <= tolerance) continue;
      mask.Set(x, y, true);
      mask.bbox.left = std::min(mask.bbox.left, x);
      mask.bbox.top = std::min(mask.bbox.top, y);
      mask.bbox.right = std::max(mask.bbox.right, x);
      mask.bbox.bottom = std::max(mask.bbox.bottom, y);
    }
  }
  return mask;
}

void MergeMask(TMask& mask, const TMask& other) {
  // The boxes are joined even when the sizes differ. Bits are combined only over the shared width
  // and height.
  mask.bbox.left = std::min(mask.bbox.left, other.bbox.left);
  mask.bbox.top = std::min(mask.bbox.top, other.bbox.top);
  mask.bbox.right = std::max(mask.bbox.right, other.bbox.right);
  mask.bbox.bottom = std::max(mask.bbox.bottom, other.bbox.bottom);
  int32_t width = std::min(mask.width, other.width);
  int32_t height = std::min(mask.height, other.height);
  // With equal heights, column x starts at x × height in both arrays, so the shared columns are
  // the same leading bytes. Widths 3 and 5 with height 4 give 12 cells. The trailing loop ORs the
  // last cells that do not fill a whole block.
  if (mask.height == other.height) {
    // Columns of the same height line up: one pass over the common columns, in blocks whose
    // bytes are all read before any is written, which the compiler does as whole words.
    const size_t cells = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    uint8_t* to = mask.bits.data();
    const uint8_t* from = other.bits.data();
    constexpr size_t kBlock = 32;
    size_t i = 0;
    for (; i + kBlock <= cells; i += kBlock) {
      uint8_t block[kBlock];
      for (size_t k = 0; k < kBlock; ++k) block[k] = uint8_t(to[i + k] | from[i + k]);
      std::memcpy(to + i, block, kBlock);
    }
    for (; i < cells; ++i) to[i] |= from[i];
    return;
  }
  // Different heights put the same pixel at different offsets in the two arrays, so this pass goes
  // through At and Set.
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y)
      if (other.At(x, y)) mask.Set(x, y, true);
}

bool CSprite::Read(CStream& s) {
  *this = CSprite();
  if (s.ReadInteger() != kSpriteVersion) return false;
  origin_x = s.ReadInteger();
  origin_y = s.ReadInteger();
  int32_t count = s.ReadCount(12);  // version, width and height at least
  images.resize(size_t(count));
  for (TBitmap32& image : images) ReadStoredBitmap(s, image);
  separate_masks = s.ReadBoolean();
  if (count > 0) {
    // Without images no masks are stored, matching Write. Otherwise one mask per sub-image is read
    // when separate, and one in all when not.
    masks.resize(separate_masks ? size_t(count) : 1);
    for (TMask& mask : masks)
      if (!ReadStoredMask(s, mask)) return false;
  }
  ComputeBoundingBox();
  return true;
}

void CSprite::Write(CStream& s) const {
  s.WriteInteger(kSpriteVersion);
  s.WriteInteger(origin_x);
  s.WriteInteger(origin_y);
  s.WriteInteger(ImageCount());
  for (const TBitmap32& image : images) WriteStoredBitmap(s, image);
  s.WriteBoolean(separate_masks);
  if (images.empty()) return;
  size_t stored = separate_masks ? images.size() : 1;
  // When fewer masks are held than the record needs, empty masks fill the gap. The number written
  // therefore always matches what Read expects.
  for (size_t i = 0; i < stored; ++i) WriteStoredMask(s, i < masks.size() ? masks[i] : TMask());
}

void CSprite::ComputeBoundingBox() {
  // Without images or without masks, the box is all zero.
  if (images.empty() || masks.empty()) {
    bbox = {};
    return;
  }
  if (!separate_masks) {
    bbox = masks[0].bbox;
    return;
  }
  // Separate masks are united starting from a box inverted over the first image's size. Each
  // mask's box then widens it.
  bbox = {Width() - 1, Height() - 1, 0, 0};
  for (const TMask& mask : masks) {
    bbox.left = std::min(bbox.left, mask.bbox.left);
    bbox.top = std::min(bbox.top, mask.bbox.top);
    bbox.right = std::max(bbox.right, mask.bbox.right);
    bbox.bottom = std::max(bbox.bottom, mask.bbox.bottom);
  }
}

void CSprite::ComputeMasks(int tolerance) {
  // Masks are rebuilt from nothing. When masks are not separate, the first image's mask is kept
  // and every later one is merged into it. masks ends with one entry per image, or one in all, or
  // none without images.
  masks.clear();
  for (const TBitmap32& image : images) {
    TMask mask = MaskFromAlpha(image, tolerance);
    if (separate_masks || masks.empty())
      masks.push_back(std::move(mask));
    else
      MergeMask(masks[0], mask);
  }
  ComputeBoundingBox();
}

}  // namespace bk
