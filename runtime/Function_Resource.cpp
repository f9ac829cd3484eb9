// The resource family's shared helpers and its registration.
#include "runtime/Function_Resource.h"

#include <algorithm>

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Bitmap_Ops.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Surface.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Image.h"
#include "runtime/Function_Resource_Util.h"
#include "support/Support_File.h"
#include "support/Support_Text.h"

namespace bk {
namespace resfn {

// Returns the graphics only when it has a texture manager and its device is ready, and null
// otherwise, so that screen and surface reads give up before they touch an unready device.
CGraphics* Graphics(const RFunctionCall& c) {
  CGraphics* g = RT(c).FrontEnd().Graphics();
  return g && g->textures && g->device.ready() ? g : nullptr;
}

// Frees each texture id that is not negative, then empties the list even when there is no
// graphics, so the sprite keeps no ids that are already freed or that belong to no device.
void ReleaseSpriteTextures(const RFunctionCall& c, CSprite& sprite) {
  if (CGraphics* g = RT(c).FrontEnd().Graphics(); g && g->textures)
    for (int id : sprite.textures)
      if (id >= 0) g->textures->free_texture(id);
  sprite.textures.clear();
}

// The texture field is set to -1 whether or not a texture was freed, so -1 always means that the
// background has no texture.
void ReleaseBackgroundTexture(const RFunctionCall& c, CBackground& background) {
  if (CGraphics* g = RT(c).FrontEnd().Graphics(); g && g->textures && background.texture >= 0)
    g->textures->free_texture(background.texture);
  background.texture = -1;
}

// A font with no entry in the draw state's texture map has nothing to free, so it returns at once;
// otherwise the entry is erased after its texture is freed.
void ReleaseFontTexture(const RFunctionCall& c, int32_t font) {
  RDrawState& s = RT(c).DrawState();
  auto it = s.font_textures.find(font);
  if (it == s.font_textures.end()) return;
  if (CGraphics* g = RT(c).FrontEnd().Graphics(); g && g->textures)
    g->textures->free_texture(it->second);
  s.font_textures.erase(it);
}

// Gives nothing for an empty name, a name with no game file path, or a path that is not a regular
// file; the error_code form of the check reports a filesystem error as false instead of throwing.
std::optional<std::vector<uint8_t>> ReadGameFile(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const auto path = platform::GameFilePath(name);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  return ReadFileBytes(*path);
}

// Compares the end of the name case-insensitively, so "Title.GIF" matches ".gif"; a name shorter
// than the extension never matches.
bool HasExtension(std::string_view name, std::string_view extension) {
  return name.size() >= extension.size() &&
         EqualNoCase(name.substr(name.size() - extension.size()), extension);
}

// Both outputs are reset first, so a failure leaves no frames and animated false. The checks run
// in order: a .gif name gives every frame and sets animated; a "BM" header tries the bitmap
// reader; anything else goes to the general decoder. A .gif that fails to decode is not tried with
// the other decoders.
bool LoadImageFrames(std::string_view name, std::vector<TBitmap32>& frames, bool& animated) {
  frames.clear();
  animated = false;
  const auto bytes = ReadGameFile(name);
  if (!bytes || bytes->empty()) return false;
  int w = 0, h = 0;
  if (HasExtension(name, ".gif")) {
    std::vector<std::vector<uint32_t>> pixels;
    if (!decode_gif_frames(*bytes, w, h, pixels)) return false;
    for (auto& p : pixels) {
      TBitmap32 image;
      image.width = w;
      image.height = h;
      image.pixels = std::move(p);
      frames.push_back(std::move(image));
    }
    animated = true;
    return true;
  }
  // The bitmap reader knows more of the Windows bitmap variants than the general decoder.
  if (bytes->size() >= 2 && (*bytes)[0] == 'B' && (*bytes)[1] == 'M') {
    // If the bitmap reader rejects the data, control falls through to the general decoder below.
    if (auto bmp = DecodeBitmapFile(*bytes)) {
      frames.push_back(std::move(*bmp));
      return true;
    }
  }
  TBitmap32 image;
  if (!decode_image(*bytes, w, h, image.pixels)) return false;
  image.width = w;
  image.height = h;
  frames.push_back(std::move(image));
  return true;
}

bool ImageSizeAllowed(int64_t w, int64_t h) {
  // The product is taken in 64 bits at 4 bytes per pixel, so 100000 by 100000 gives 40,000,000,000
  // bytes, which is compared against the limit and does not overflow.
  return w > 0 && h > 0 && uint64_t(w) * uint64_t(h) * 4 <= kMaxDecodedImageBytes;
}

// An empty image is left as it is. The order is fixed: the corner colour becomes transparent, then
// the edges are smoothed, then colours bleed into the transparent pixels, and the bleed happens
// only when the background was removed.
void PrepareImage(TBitmap32& image, bool removeback, bool smooth) {
  if (image.width < 1 || image.height < 1) return;
  if (removeback) make_transparent_from_corner(image);
  if (smooth) smooth_edges(image);
  if (removeback) bleed_colors(image);
}

// Clips the rectangle to the image in 64 bits, so x + w cannot overflow. For a 10 wide image with
// x = -3 and w = 5, x0 = 0 and x1 = 2, which gives a 2 wide result. A rectangle that lies wholly
// outside gives an empty bitmap.
TBitmap32 CropImage(const TBitmap32& image, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, image.width);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + h, image.height);
  if (x1 <= x0 || y1 <= y0) return {};
  TBitmap32 out;
  out.width = int(x1 - x0);
  out.height = int(y1 - y0);
  out.pixels.reserve(size_t(out.width) * size_t(out.height));
  for (int64_t yy = y0; yy < y1; ++yy) {
    const uint32_t* row = image.pixels.data() + size_t(yy) * size_t(image.width);
    out.pixels.insert(out.pixels.end(), row + x0, row + x1);
  }
  return out;
}

std::vector<TBitmap32> CutStrip(const TBitmap32& strip, int32_t count) {
  // The count is clamped to 1 through the strip width, so each part is at least 1 pixel wide.
  // Columns past count * w are dropped: 10 wide with count 3 gives parts at 0, 3 and 6, each 3
  // wide, and column 9 is lost.
  count = std::clamp(count, 1, std::max(strip.width, 1));
  const int32_t w = strip.width / count;
  std::vector<TBitmap32> images;
  images.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    TBitmap32 part = CropImage(strip, i * w, 0, w, strip.height);
    // A part that crops to nothing, as with a zero-width strip, becomes a blank bitmap, so the
    // result always holds count images.
    if (part.width == 0) part = TBitmap32(w, strip.height);
    images.push_back(std::move(part));
  }
  return images;
}

// Stretching takes the nearest pixel, with no filtering. When the size already matches it returns
// a copy, and negative sizes become 0. For 4 to 8 columns, output x = 5 reads source 5 * 4 / 8 =
// 2.
TBitmap32 StretchImage(const TBitmap32& image, int32_t w, int32_t h) {
  if (image.width == w && image.height == h) return image;
  TBitmap32 out(std::max(w, 0), std::max(h, 0));
  // An empty source gives a blank image of the requested size.
  if (image.width < 1 || image.height < 1) return out;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.At(x, y) = image.At(int(int64_t(x) * image.width / out.width),
                              int(int64_t(y) * image.height / out.height));
  return out;
}

std::optional<TBitmap32> ReadScreen(const RFunctionCall& c, int32_t x, int32_t y, int32_t w,
                                    int32_t h) {
  CGraphics* g = Graphics(c);
  // A device that is not ready, or a size below 1 in either direction, gives nothing instead of a
  // capture.
  if (!g || w < 1 || h < 1) return std::nullopt;
  return g->device.capture_screen(x, y, w, h);
}

std::optional<TBitmap32> ReadSurface(const RFunctionCall& c, int32_t surface, int32_t x, int32_t y,
                                     int32_t w, int32_t h) {
  CGraphics* g = Graphics(c);
  if (!g || !g->surfaces || w < 1 || h < 1) return std::nullopt;
  return g->surfaces->surface_read(surface, x, y, w, h);
}

bool SaveImage(std::string_view name, const TBitmap32& image) {
  if (name.empty() || image.width < 1 || image.height < 1) return false;
  const std::vector<uint8_t> bytes =
      HasExtension(name, ".png") ? EncodePngFile(image) : EncodeBitmapFile(image, true);
  const auto path = platform::GameFilePath(name);
  // Fails without writing when the encoder gave no bytes or the name has no game file path.
  if (bytes.empty() || !path) return false;
  return WriteWholeFile(
      *path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace resfn

void RegisterResourceFunctions(ScriptState& state, CResourceFunctions& family) {
  using namespace resfn;
  // Each of the six tables is registered with this family as its context.
  for (auto rows : {SpriteRows(), BackgroundRows(), SoundFontRows(), ScriptTimeLineRows(),
                    ObjectRows(), RoomRows()})
    RegisterFunctions(state, rows, &family);
}

}  // namespace bk
