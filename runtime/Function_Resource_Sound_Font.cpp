// Sound and font functions: queries, sounds added and replaced from files, fonts rendered
// from the system's fonts by name or cut from a sprite's images, and their deletion.
#include <algorithm>

#include "runtime/Function_Resource_Util.h"
#include "sound/Function_Sound.h"
#include "sound/Sound_Main.h"

namespace bk::resfn {

namespace {

// Serves the sound and font functions returned by SoundFontRows, plus FontFromSprite, which is
// visible outside this file. Sounds are read whole with ReadGameFile into a CSound. Before a sound
// is replaced or deleted, its sample is freed, and a replaced or added sound is prepared when
// preload asks for it; both steps happen only when Family(c).sound has a system. Fonts are built
// either by rendering a system font or by packing a sprite's images into a glyph sheet, and a
// font's texture is released before the font is replaced or deleted. Replacements go through
// ReplaceContents, so the record keeps its index.
constexpr char kNewSound[] = "__newsound";
constexpr char kNewFont[] = "__newfont";

CSound* SoundAt(const RFunctionCall& c, int arg) {
  return Res(c).sounds.Get(Int(c, arg));
}
CFont* FontAt(const RFunctionCall& c, int arg) {
  return Res(c).fonts.Get(Int(c, arg));
}

// ---- sounds

// The file name without its folder and its extension with the dot, as the game gives it.
void SplitSoundName(std::string_view name, std::string& file_name, std::string& file_type) {
  // Backslash, slash and colon each end a folder part: sounds\bang.wav gives bang.wav and .wav,
  // and C:bang gives bang with an empty type.
  const size_t slash = name.find_last_of("\\/:");
  file_name = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  const size_t dot = file_name.rfind('.');
  file_type = dot == std::string::npos ? std::string() : file_name.substr(dot);
}

// A sound from a file with the given kind and preload flag; prepared now when preloaded.
bool SoundFromFile(const RFunctionCall& c, int first, CSound& sound) {
  auto bytes = ReadGameFile(String(c, first));
  if (!bytes) return false;
  // The target is reset only after the file has been read, so a failed read leaves it as it was.
  sound = CSound();
  SplitSoundName(String(c, first), sound.file_name, sound.file_type);
  sound.data = std::move(*bytes);
  // Kinds outside 0..3 are pinned to the ends: 7 becomes 3, and -1 becomes 0.
  sound.kind = std::clamp(Int(c, first + 1), 0, 3);
  sound.preload = Bool(c, first + 2);
  return true;
}

void PrepareIfPreload(const RFunctionCall& c, CSound& sound) {
  const RSoundFunctionData* d = Family(c).sound;
  // Without a sound system nothing is prepared, but the sound still holds its data.
  if (d && d->system) PrepareSoundIfPreload(sound, *d->system, d->temp);
}

void FreeSample(const RFunctionCall& c, CSound& sound) {
  const RSoundFunctionData* d = Family(c).sound;
  // A negative sample means none is loaded, so there is nothing to free.
  if (d && d->system && sound.sample >= 0) FreeSoundSample(sound, *d->system);
}

void F_sound_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).sounds, r);
}
void F_sound_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(SoundAt(c, 0) != nullptr);
}
void F_sound_get_kind(const RFunctionCall& c, RValue& r) {
  if (const CSound* s = SoundAt(c, 0)) r.SetReal(s->kind);
}
void F_sound_get_preload(const RFunctionCall& c, RValue& r) {
  if (const CSound* s = SoundAt(c, 0)) r.SetBool(s->preload);
}
void F_sound_discard(const RFunctionCall& c, RValue&) {
  // Only the sample is freed; the sound and its file data stay, so sound_restore can get the
  // sample back.
  if (CSound* s = SoundAt(c, 0)) FreeSample(c, *s);
}
void F_sound_restore(const RFunctionCall& c, RValue&) {
  CSound* s = SoundAt(c, 0);
  const RSoundFunctionData* d = Family(c).sound;
  if (s && d && d->system) GetSoundSample(*s, *d->system, d->temp);
}

void F_sound_add(const RFunctionCall& c, RValue& r) {
  // -1 stays the result when the file cannot be read.
  r.SetReal(-1);
  CSound sound;
  if (!SoundFromFile(c, 0, sound)) return;
  const int32_t index = AddResource(RT(c), Res(c).sounds, kNewSound, std::move(sound));
  // Prepared through the stored record, because the local sound has been moved into the list.
  PrepareIfPreload(c, *Res(c).sounds.Get(index));
  r.SetReal(index);
}

void F_sound_replace(const RFunctionCall& c, RValue& r) {
  CSound* target = SoundAt(c, 0);
  if (!target) {
    Error(c, "Trying to replace non-existing sound.");
    return;
  }
  CSound sound;
  // The new file is read before the old sample is freed, so a failed read leaves the old sound
  // untouched.
  if (!SoundFromFile(c, 1, sound)) return;
  FreeSample(c, *target);
  ReplaceContents(c, *target, std::move(sound));
  PrepareIfPreload(c, *target);
  r.SetReal(1);
}

void F_sound_delete(const RFunctionCall& c, RValue&) {
  CSound* s = SoundAt(c, 0);
  if (!s) {
    Error(c, "Trying to delete non-existing sound.");
    return;
  }
  FreeSample(c, *s);
  DeleteResource(c, Res(c).sounds, Int(c, 0));
}

// The replace action: (sound, file name); the sound keeps its kind and preload setting.
void F_action_replace_sound(const RFunctionCall& c, RValue&) {
  CSound* target = SoundAt(c, 0);
  if (!target) {
    Error(c, "Trying to replace non-existing sound.");
    return;
  }
  // These are the arguments SoundFromFile reads, in its order: the file name, then the sound's
  // current kind and preload flag. The remaining slots stay default.
  const RValue args[16] = {c.args[1], RValue(double(target->kind)),
                           RValue(target->preload ? 1.0 : 0.0)};
  // A three-argument call that keeps the caller's state, self, other and data, so the arguments
  // are read as in sound_replace.
  const RFunctionCall call{c.state, c.self, c.other, 3, args, c.data};
  CSound sound;
  if (!SoundFromFile(call, 0, sound)) return;
  FreeSample(c, *target);
  ReplaceContents(c, *target, std::move(sound));
  PrepareIfPreload(c, *target);
}

// ---- fonts

void F_font_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).fonts, r);
}
void F_font_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(FontAt(c, 0) != nullptr);
}
void F_font_get_fontname(const RFunctionCall& c, RValue& r) {
  if (const CFont* f = FontAt(c, 0)) r.SetString(f->font_name);
}
// A field of the font, as a number.
template <auto Field>
void F_font_get(const RFunctionCall& c, RValue& r) {
  // Bool fields come out as 0 or 1.
  if (const CFont* f = FontAt(c, 0)) r.SetReal(double(f->*Field));
}

// A font rendered from the system font of this name, size and style for first..last.
bool FontFromSystem(const RFunctionCall& c, int first, CFont& font) {
  font = CFont();
  font.font_name = std::string(String(c, first));
  font.size = Int(c, first + 1);
  font.bold = Bool(c, first + 2);
  font.italic = Bool(c, first + 3);
  // first is pinned to 0..255 and last to first..255: first 65 with last 10 gives 65..65, and
  // first 300 gives 255.
  font.first = std::clamp(Int(c, first + 4), 0, 255);
  font.last = std::clamp(Int(c, first + 5), font.first, 255);
  // A size below 1 fails without any attempt to render.
  if (font.size < 1) return false;
  return font.RenderFromSystemFont();
}

}  // namespace

// A font whose glyphs are the sub-images of a sprite, one character each from `first` on.
// Proportional glyphs keep only the columns from the first to the last one that is not fully
// transparent (an empty image keeps half its width); others keep the whole width. The
// advance is the glyph's width plus sep. The glyph sheet holds the images' opacity.
CFont FontFromSprite(const CSprite& sprite, int32_t sprite_index, int32_t first, bool prop,
                     int32_t sep) {
  CFont font;
  font.sprite = sprite_index;
  font.size = sprite.Height();
  font.first = std::clamp(first, 0, 255);
  // Images past character 255 are dropped: first 250 with 10 images keeps 6, so last is 255.
  const int32_t count = std::min(sprite.ImageCount(), 256 - font.first);
  // With no images, last equals first and the font is returned without a sheet.
  font.last = std::max(font.first, font.first + count - 1);
  const int32_t w = sprite.Width(), h = sprite.Height();
  if (count < 1 || w < 1 || h < 1) return font;
  // Rows of glyphs no wider than 1024 pixels (or one glyph), a pixel apart.
  const int32_t per_row = std::max(1, 1024 / (w + 1));
  // For glyphs 31 wide, per_row is 1024 / 32 = 32, and 40 images then make a sheet 32 * 32 = 1024
  // wide with two rows of h + 1. A glyph wider than 1024 still gets a row of its own.
  font.sheet_width = std::min(count, per_row) * (w + 1);
  font.sheet_height = ((count + per_row - 1) / per_row) * (h + 1);
  font.sheet.assign(size_t(font.sheet_width) * size_t(font.sheet_height), 0);
  for (int32_t i = 0; i < count; ++i) {
    const TBitmap32& image = sprite.images[size_t(i)];
    // In that example, image 33 lands at sx = 1 * 32 and sy = h + 1.
    const int32_t sx = (i % per_row) * (w + 1), sy = (i / per_row) * (h + 1);
    int32_t left = w, right = -1;
    // Images smaller than the sprite are copied as far as they reach, and the rest of the cell
    // stays 0.
    for (int32_t y = 0; y < std::min(h, image.height); ++y)
      for (int32_t x = 0; x < std::min(w, image.width); ++x) {
        // The top byte of each pixel is taken as its opacity.
        const uint8_t alpha = uint8_t(image.At(x, y) >> 24);
        font.sheet[size_t(sy + y) * size_t(font.sheet_width) + size_t(sx + x)] = alpha;
        if (alpha) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    RGlyph& g = font.glyphs[size_t(font.first + i)];
    g.y = sy;
    g.height = h;
    if (!prop) {
      g.x = sx;
      g.width = w;
    } else if (right < 0) {
      g.x = sx;
      g.width = std::max(1, w / 2);
    } else {
      // With w 8 and opaque columns 2 to 5, the glyph starts at sx + 2 and is 4 wide, so its
      // advance is 4 + sep.
      g.x = sx + left;
      g.width = right - left + 1;
    }
    g.shift = g.width + sep;
    g.offset = 0;
  }
  return font;
}

namespace {

bool FontFromSpriteArgs(const RFunctionCall& c, int first, CFont& font) {
  const int32_t index = Int(c, first);
  const CSprite* s = Res(c).sprites.Get(index);
  if (!s) return false;
  font = FontFromSprite(*s, index, Int(c, first + 1), Bool(c, first + 2), Int(c, first + 3));
  return true;
}

void InstallFont(const RFunctionCall& c, int32_t index, CFont font) {
  // The texture for the old glyphs is released first, before the record is replaced.
  ReleaseFontTexture(c, index);
  ReplaceContents(c, *Res(c).fonts.Get(index), std::move(font));
}

void F_font_add(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  CFont font;
  // -1 stays the result when the size is below 1 or rendering fails.
  if (FontFromSystem(c, 0, font))
    r.SetReal(AddResource(RT(c), Res(c).fonts, kNewFont, std::move(font)));
}

void F_font_replace(const RFunctionCall& c, RValue& r) {
  if (!FontAt(c, 0)) {
    Error(c, "Trying to replace non-existing font.");
    return;
  }
  CFont font;
  if (!FontFromSystem(c, 1, font)) return;
  InstallFont(c, Int(c, 0), std::move(font));
  r.SetReal(1);
}

void F_font_add_sprite(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  CFont font;
  // Only a missing sprite makes this fail.
  if (!FontFromSpriteArgs(c, 0, font)) {
    Error(c, "Trying to create font from non-existing sprite.");
    return;
  }
  r.SetReal(AddResource(RT(c), Res(c).fonts, kNewFont, std::move(font)));
}

void F_font_replace_sprite(const RFunctionCall& c, RValue& r) {
  if (!FontAt(c, 0)) {
    Error(c, "Trying to replace non-existing font.");
    return;
  }
  CFont font;
  if (!FontFromSpriteArgs(c, 1, font)) {
    Error(c, "Trying to replace font from non-existing sprite.");
    return;
  }
  InstallFont(c, Int(c, 0), std::move(font));
  r.SetReal(1);
}

void F_font_delete(const RFunctionCall& c, RValue&) {
  if (!FontAt(c, 0)) {
    Error(c, "Trying to delete non-existing font.");
    return;
  }
  // Same order as InstallFont: the texture first, then the record.
  ReleaseFontTexture(c, Int(c, 0));
  DeleteResource(c, Res(c).fonts, Int(c, 0));
}

// Each font_get_ row reads one CFont field through the F_font_get template.
constexpr RFunctionRow kRows[] = {
    {"sound_name", 1, F_sound_name},
    {"sound_exists", 1, F_sound_exists},
    {"sound_get_name", 1, F_sound_name},
    {"sound_get_kind", 1, F_sound_get_kind},
    {"sound_get_preload", 1, F_sound_get_preload},
    {"sound_discard", 1, F_sound_discard},
    {"sound_restore", 1, F_sound_restore},
    {"sound_add", 3, F_sound_add},
    {"sound_replace", 4, F_sound_replace},
    {"sound_delete", 1, F_sound_delete},
    {"action_replace_sound", 2, F_action_replace_sound},
    {"font_name", 1, F_font_name},
    {"font_exists", 1, F_font_exists},
    {"font_get_name", 1, F_font_name},
    {"font_get_fontname", 1, F_font_get_fontname},
    {"font_get_size", 1, F_font_get<&CFont::size>},
    {"font_get_bold", 1, F_font_get<&CFont::bold>},
    {"font_get_italic", 1, F_font_get<&CFont::italic>},
    {"font_get_first", 1, F_font_get<&CFont::first>},
    {"font_get_last", 1, F_font_get<&CFont::last>},
    {"font_add", 6, F_font_add},
    {"font_replace", 7, F_font_replace},
    {"font_add_sprite", 4, F_font_add_sprite},
    {"font_replace_sprite", 5, F_font_replace_sprite},
    {"font_delete", 1, F_font_delete},
};

}  // namespace

// The table is a static array, so the span stays valid for the whole run.
std::span<const RFunctionRow> SoundFontRows() {
  return kRows;
}

}  // namespace bk::resfn
