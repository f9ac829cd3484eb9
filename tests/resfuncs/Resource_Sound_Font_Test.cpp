// Sounds added and replaced from files; fonts rendered from system fonts by name and cut
// from sprites.
#include "resfuncs/Resource_Fixture.h"

namespace bk {
namespace {

class ResourceSoundFontTest : public ResourceTest {};

TEST_F(ResourceSoundFontTest, SoundsFromFilesKeepTheirBytesKindAndPreload) {
  Make();
  // BKRUN_TEST_DATA is a string literal joined to the file's path.
  const std::string ogg = BKRUN_TEST_DATA "/sound/tone440.ogg";
  const std::string mp3 = BKRUN_TEST_DATA "/sound/tone440.mp3";
  // The first sound added gets index 0 and the name __newsound0.
  const int s = int(Real("return sound_add('" + ogg + "', 1, false)"));
  ASSERT_EQ(s, 0);
  EXPECT_EQ(Str("return sound_get_name(0)"), "__newsound0");
  // Kind 1 and preload false read back as 1 * 10 + 0 = 10, so one number checks both.
  EXPECT_EQ(Real("return sound_get_kind(0) * 10 + sound_get_preload(0)"), 10);
  const CSound& added = *Res().sounds.Get(0);
  // Only the base name of the path is stored, and the type is the extension with its dot.
  EXPECT_EQ(added.file_name, "tone440.ogg");
  EXPECT_EQ(added.file_type, ".ogg");
  ASSERT_TRUE(added.data.has_value());
  const auto bytes = ReadFileBytes(ogg);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*added.data, *bytes);
  // This replace sets kind 0 and preload true: 0 * 10 + 1 = 1.
  EXPECT_EQ(Real("return sound_replace(0, '" + mp3 + "', 0, true)"), 1);
  EXPECT_EQ(Res().sounds.Get(0)->file_type, ".mp3");
  EXPECT_EQ(Real("return sound_get_kind(0) * 10 + sound_get_preload(0)"), 1);
  EXPECT_EQ(Real("return sound_replace(0, 'missing.wav', 0, true)"), 0);
  EXPECT_EQ(Res().sounds.Get(0)->file_type, ".mp3") << "a failed replace keeps the sound";
  // Kind and preload stay as the last sound_replace left them; only the file changes.
  Run("action_replace_sound(0, '" + ogg + "')");
  EXPECT_EQ(Res().sounds.Get(0)->file_type, ".ogg");
  EXPECT_EQ(Real("return sound_get_kind(0) * 10 + sound_get_preload(0)"), 1);
  Run("sound_delete(0)");
  EXPECT_EQ(Real("return sound_exists(0)"), 0);
}

TEST_F(ResourceSoundFontTest, FontsBySystemNameAndFromSprites) {
  // Sub-images 6 wide: an "i" one pixel wide at column 2, an "m" from 0 to 4, and nothing.
  CSprite letters;
  // Three 6 by 5 images, all pixels 0; image 2 is left blank.
  for (int k = 0; k < 3; ++k) letters.images.emplace_back(6, 5, 0);
  for (int y = 0; y < 5; ++y) {
    letters.images[0].At(2, y) = 0xFFFFFFFFu;
    for (int x = 0; x < 5; ++x) letters.images[1].At(x, y) = 0xFFFFFFFFu;
  }
  Res().sprites.Add("letters", letters);
  Make();
  // Starting at 'i', the three images become 'i', 'j' and 'k'. The proportional font uses
  // separation 2 and the fixed one uses 1.
  const int prop = int(Real("return font_add_sprite(letters, ord('i'), true, 2)"));
  const int fixed = int(Real("return font_add_sprite(letters, ord('i'), false, 1)"));
  ASSERT_EQ(prop, 0);
  const CFont& p = *Res().fonts.Get(prop);
  const CFont& f = *Res().fonts.Get(fixed);
  EXPECT_EQ(p.first, 'i');
  EXPECT_EQ(p.last, 'k');
  struct Case {
    const CFont* font;
    char ch;
    int width, shift;
  };
  // Proportional widths are the columns each image uses: 'i' is 1 and 'j' is 5, while the blank
  // 'k' gets 3. Shift is width plus separation, so 1 + 2 = 3 and 5 + 2 = 7. The fixed font takes
  // the full image width 6, with shift 6 + 1 = 7.
  const Case cases[] = {
      {&p, 'i', 1, 3}, {&p, 'j', 5, 7}, {&p, 'k', 3, 5}, {&f, 'i', 6, 7}, {&f, 'j', 6, 7},
  };
  for (const Case& k : cases) {
    // Glyphs are indexed by the character taken as an unsigned byte.
    const RGlyph& g = k.font->glyphs[size_t(uint8_t(k.ch))];
    EXPECT_EQ(g.width, k.width) << k.ch;
    EXPECT_EQ(g.shift, k.shift) << k.ch;
    EXPECT_EQ(g.height, 5);
  }
  // The proportional "i" is the one solid column of its image.
  const RGlyph& i = p.glyphs['i'];
  // The sheet holds one byte per pixel in rows of sheet_width. The glyph's top-left pixel is fully
  // covered.
  EXPECT_EQ(p.sheet[size_t(i.y) * size_t(p.sheet_width) + size_t(i.x)], 255);

  // Bold true and italic false check as 1 * 10 + 0 = 10. The range 65 to 70 is 'A' to 'F'.
  const int sys = int(Real("return font_add('Arial', 14, true, false, 65, 70)"));
  if (sys < 0) GTEST_SKIP() << "no system font can be rendered here";
  EXPECT_EQ(Str("return font_get_fontname(" + std::to_string(sys) + ")"), "Arial");
  EXPECT_EQ(Real("return font_get_size(" + std::to_string(sys) + ")"), 14);
  EXPECT_EQ(Real("return font_get_bold(" + std::to_string(sys) + ") * 10 + font_get_italic(" +
                 std::to_string(sys) + ")"),
            10);
  EXPECT_EQ(Real("return font_get_first(" + std::to_string(sys) + ")"), 65);
  EXPECT_EQ(Real("return font_get_last(" + std::to_string(sys) + ")"), 70);
  const CFont& s = *Res().fonts.Get(sys);
  EXPECT_GT(s.glyphs['A'].width, 0);
  EXPECT_EQ(s.glyphs['Z'].width, 0) << "outside the range";
  // Sprite 99 does not exist, so the call returns 0, reports the error and leaves the font's name
  // as it was.
  EXPECT_EQ(Real("return font_replace_sprite(" + std::to_string(sys) + ", 99, 32, 0, 0)"), 0);
  EXPECT_EQ(
      TakeError().find("Trying to replace font from non-existing sprite.") != std::string::npos,
      true);
  EXPECT_EQ(Res().fonts.Get(sys)->font_name, "Arial");
}

}  // namespace
}  // namespace bk
