// What the files of the resource family share: reaching the family and the tables from a
// call, the table handling common to every kind, textures released when images change, and
// game files read through the platform's file names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Function_Resource.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"

namespace bk {

class CGraphics;

namespace resfn {

using namespace args;

inline constexpr char kUndefinedName[] = "<undefined>";

inline CResourceFunctions& Family(const RFunctionCall& c) {
  return *static_cast<CResourceFunctions*>(c.data);
}
inline CRuntime& RT(const RFunctionCall& c) {
  return Family(c).runtime;
}
inline GameResources& Res(const RFunctionCall& c) {
  return RT(c).game.resources;
}
inline void Error(const RFunctionCall& c, std::string_view text) {
  ReportActionError(c.state, text, false);
}

// Appends a resource named prefix + its index and brings the name lookups up to date.
template <class T>
int32_t AddResource(CRuntime& rt, ResourceTable<T>& table, const char* prefix, T value) {
  const int32_t index = table.Count();
  table.Add(prefix + std::to_string(index), std::move(value));
  rt.IndexResources();
  return index;
}

// Empties a slot; the record lives on until the step ends, for code still using it.
template <class T>
bool DeleteResource(const RFunctionCall& c, ResourceTable<T>& table, int32_t index) {
  if (!table.Exists(index)) return false;
  Family(c).Retire(std::move(table.items[size_t(index)]));
  table.items[size_t(index)].reset();
  table.names[size_t(index)].clear();
  RT(c).IndexResources();
  return true;
}

// Replaces a record's contents with value; the old contents live on until the step ends.
template <class T>
void ReplaceContents(const RFunctionCall& c, T& record, T value) {
  Family(c).Retire(std::move(record));
  record = std::move(value);
}

template <class T>
void SetName(const RFunctionCall& c, const ResourceTable<T>& table, RValue& r) {
  const int32_t i = Int(c, 0);
  r.SetString(table.Exists(i) ? table.names[size_t(i)] : std::string(kUndefinedName));
}

// The graphics state when a display is up, else null.
CGraphics* Graphics(const RFunctionCall& c);
// Frees the textures made from a sprite's or a background's images (the drawing makes them
// again from the images on first use) and a font's glyph-sheet texture.
void ReleaseSpriteTextures(const RFunctionCall& c, CSprite& sprite);
void ReleaseBackgroundTexture(const RFunctionCall& c, CBackground& background);
void ReleaseFontTexture(const RFunctionCall& c, int32_t font);

// A file the game names, read whole; nothing when it does not exist or cannot be read.
std::optional<std::vector<uint8_t>> ReadGameFile(std::string_view name);
// Whether a file name ends in this extension (with its dot), in any case.
bool HasExtension(std::string_view name, std::string_view extension);

// The images of an image file: every frame of a GIF, or the one picture of another format.
// False for a missing, unreadable or damaged file.
bool LoadImageFrames(std::string_view name, std::vector<TBitmap32>& frames, bool& animated);
// Removes the background, smooths the edges and bleeds the colours as the add functions do.
void PrepareImage(TBitmap32& image, bool removeback, bool smooth);
// Cuts a strip into count images of equal width side by side (count below 1 counts as 1;
// never more images than the strip has columns).
std::vector<TBitmap32> CutStrip(const TBitmap32& strip, int32_t count);
// A part of an image (cut to the image); empty when nothing is left.
TBitmap32 CropImage(const TBitmap32& image, int32_t x, int32_t y, int32_t w, int32_t h);
// An image stretched to w × h by nearest pixels.
TBitmap32 StretchImage(const TBitmap32& image, int32_t w, int32_t h);
// A rectangle of the drawn frame or of a surface; nothing without a display or when empty.
std::optional<TBitmap32> ReadScreen(const RFunctionCall& c, int32_t x, int32_t y, int32_t w,
                                    int32_t h);
std::optional<TBitmap32> ReadSurface(const RFunctionCall& c, int32_t surface, int32_t x, int32_t y,
                                     int32_t w, int32_t h);
// Writes an image file: PNG for a ".png" name, else a Windows bitmap. False on failure.
bool SaveImage(std::string_view name, const TBitmap32& image);

// Builds a sprite's masks with these settings and computes its bounding box; the default
// masks of an added sprite are precise with an automatic box and tolerance 0.
void BuildSpriteMasks(CSprite& s, bool separate, int32_t box_mode, RRect box, int32_t shape,
                      int32_t tolerance);
void BuildDefaultMasks(CSprite& s, bool separate);
// Whether an image of w × h pixels may be made (positive and within the image bound).
bool ImageSizeAllowed(int64_t w, int64_t h);

// A background picture of w × h filled with a gradient from col1 to col2 of the given kind.
TBitmap32 GradientPicture(int32_t w, int32_t h, int col1, int col2, int32_t kind);

// A font whose glyphs are cut from a sprite's sub-images, from character `first` on.
CFont FontFromSprite(const CSprite& sprite, int32_t sprite_index, int32_t first, bool prop,
                     int32_t sep);

// The families' rows, registered together.
std::span<const RFunctionRow> SpriteRows();
std::span<const RFunctionRow> BackgroundRows();
std::span<const RFunctionRow> SoundFontRows();
std::span<const RFunctionRow> ScriptTimeLineRows();
std::span<const RFunctionRow> ObjectRows();
std::span<const RFunctionRow> RoomRows();

}  // namespace resfn
}  // namespace bk
