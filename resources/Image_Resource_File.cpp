/*
 * Reads and writes the sprite and background files that games load at run time. Each reader opens
 * the magic-numbered frame through OpenBlock, checks the version and then parses the block. Each
 * writer builds the block in a fresh stream and wraps it with Framed, so readers and writers must
 * keep the same field order. Readers clear their output first and assign it only after a full
 * parse, and they turn any StreamError into false.
 */
#include "resources/Image_Resource_File.h"

namespace bk {

namespace {

// The block after the magic number; nothing for a wrong magic number.
bool OpenBlock(std::span<const uint8_t> bytes, CStream& block) {
  CStream file(bytes.data(), bytes.size());
  if (file.ReadInteger() != kImageFileMagic) return false;
  // The rest of the file is ignored once the compressed block is taken; a truncated or damaged
  // block throws StreamError, which the calling reader catches.
  block = file.ReadCompressedStream();
  return true;
}

CStream Framed(const CStream& block) {
  CStream file;
  file.WriteInteger(kImageFileMagic);
  file.WriteCompressedStream(block);
  return file;
}

}  // namespace

bool ReadSpriteFile(std::span<const uint8_t> bytes, RSpriteFile& sprite) {
  // Cleared first and filled only from the local record at the end, so every false return leaves a
  // default sprite rather than half-read data.
  sprite = RSpriteFile();
  try {
    CStream s;
    if (!OpenBlock(bytes, s) || s.ReadInteger() != kSpriteFileVersion) return false;
    RSpriteFile read;
    read.origin_x = s.ReadInteger();
    read.origin_y = s.ReadInteger();
    const int32_t count = s.ReadCount(12);  // version, width and height at least
    read.images.resize(size_t(count));
    for (TBitmap32& image : read.images)
      if (!ReadStoredBitmap(s, image)) return false;
    // The masks themselves are not in the file; only these values are read so the caller can build
    // them.
    read.mask_shape = s.ReadInteger();
    read.tolerance = s.ReadInteger();
    read.separate_masks = s.ReadBoolean();
    read.bbox_mode = s.ReadInteger();
    read.bbox.left = s.ReadInteger();
    read.bbox.right = s.ReadInteger();
    read.bbox.bottom = s.ReadInteger();
    read.bbox.top = s.ReadInteger();
    sprite = std::move(read);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

std::vector<uint8_t> WriteSpriteFile(const RSpriteFile& sprite) {
  CStream s;
  s.WriteInteger(kSpriteFileVersion);
  s.WriteInteger(sprite.origin_x);
  s.WriteInteger(sprite.origin_y);
  s.WriteInteger(int32_t(sprite.images.size()));
  for (const TBitmap32& image : sprite.images) WriteStoredBitmap(s, image);
  s.WriteInteger(sprite.mask_shape);
  s.WriteInteger(sprite.tolerance);
  s.WriteBoolean(sprite.separate_masks);
  s.WriteInteger(sprite.bbox_mode);
  s.WriteInteger(sprite.bbox.left);
  s.WriteInteger(sprite.bbox.right);
  s.WriteInteger(sprite.bbox.bottom);
  s.WriteInteger(sprite.bbox.top);
  // Framed prepends the magic number and compresses the block, and Release hands the finished
  // bytes to the caller.
  return Framed(s).Release();
}

bool ReadBackgroundFile(std::span<const uint8_t> bytes, TBitmap32& image) {
  image = TBitmap32();
  try {
    CStream s;
    if (!OpenBlock(bytes, s) || s.ReadInteger() != kBackgroundFileVersion) return false;
    // The boolean and six integers are not used, but they must still be consumed so the stream
    // reaches the stored bitmap.
    s.ReadBoolean();
    for (int i = 0; i < 6; ++i) s.ReadInteger();
    TBitmap32 read;
    if (!ReadStoredBitmap(s, read)) return false;
    image = std::move(read);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

std::vector<uint8_t> WriteBackgroundFile(const TBitmap32& image) {
  CStream s;
  s.WriteInteger(kBackgroundFileVersion);
  // The writer fills the skipped fields with false and six zeros so the layout matches what
  // ReadBackgroundFile expects to pass over.
  s.WriteBoolean(false);
  for (int i = 0; i < 6; ++i) s.WriteInteger(0);
  WriteStoredBitmap(s, image);
  return Framed(s).Release();
}

}  // namespace bk
