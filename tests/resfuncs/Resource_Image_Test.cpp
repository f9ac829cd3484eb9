// Sprites and backgrounds from image files, sprite and background files, and damaged or
// oversized files.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform_Image.h"
#include "resfuncs/Resource_Fixture.h"
#include "resources/Image_Resource_File.h"

namespace bk {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class ResourceImageTest : public ResourceTest {};

TEST_F(ResourceImageTest, StripsAreCutIntoEqualImagesAndGifFramesBecomeImages) {
  Make();
  const std::string strip = WritePng("strip.PNG", Stripes(100, 10, {kRed, kGreen, kBlue}, 33));
  const std::string gif = WriteFile("five.GIF", TinyGif(6, 4, 5));
  struct Case {
    std::string code;
    int number, width, height;
  };
  const Case cases[] = {
      {"sprite_add('" + strip + "', 3, 0, 0, 2, 1)", 3, 33, 10},
      {"sprite_add('" + strip + "', 0, 0, 0, 0, 0)", 1, 100, 10},
      {"sprite_add('" + strip + "', 1000, 0, 0, 0, 0)", 100, 1, 10},
      {"sprite_add('" + gif + "', 1, 0, 0, 0, 0)", 5, 6, 4},
      {"sprite_add('" + gif + "', 3, 0, 0, 0, 0)", 5, 6, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    const int s = int(Real("return " + k.code));
    ASSERT_GE(s, 0);
    const std::string id = std::to_string(s);
    EXPECT_EQ(Real("return sprite_get_number(" + id + ")"), k.number);
    EXPECT_EQ(Real("return sprite_get_width(" + id + ")"), k.width);
    EXPECT_EQ(Real("return sprite_get_height(" + id + ")"), k.height);
  }
  // Each cut image is its own third of the strip; each GIF frame its own colour.
  const CSprite& cut = *Res().sprites.Get(0);
  EXPECT_EQ(cut.images[0].At(0, 0), kRed);
  EXPECT_EQ(cut.images[1].At(0, 0), kGreen);
  EXPECT_EQ(cut.images[2].At(32, 9), kBlue);
  EXPECT_EQ(cut.origin_x, 2);
  EXPECT_EQ(cut.origin_y, 1);
  const CSprite& frames = *Res().sprites.Get(3);
  EXPECT_EQ(frames.images[0].At(5, 3), kRed);
  EXPECT_EQ(frames.images[1].At(0, 0), kGreen);
  EXPECT_EQ(frames.images[4].At(2, 2), kRed);
}

TEST_F(ResourceImageTest, RemovedBackgroundShapesTheMaskAndTheBoundingBox) {
  Make();
  // A white frame of 2 pixels around a red 6 × 4 block.
  TBitmap32 image(10, 8, 0xFFFFFFFFu);
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 8; ++x) image.At(x, y) = kRed;
  const std::string file = WritePng("block.png", image);
  const int kept = int(Real("return sprite_add('" + file + "', 1, false, false, 0, 0)"));
  const int removed = int(Real("return sprite_add('" + file + "', 1, true, false, 0, 0)"));
  const auto box = [&](int s) {
    const std::string id = std::to_string(s);
    return Str("return string(sprite_get_bbox_left(" + id +
               ")) + ',' + string(sprite_get_bbox_top(" + id +
               ")) + ',' + string(sprite_get_bbox_right(" + id +
               ")) + ',' + string(sprite_get_bbox_bottom(" + id + "))");
  };
  EXPECT_EQ(box(kept), "0,0,9,7");
  EXPECT_EQ(box(removed), "2,2,7,5");
  const CSprite& s = *Res().sprites.Get(removed);
  EXPECT_EQ(s.images[0].At(0, 0) >> 24, 0u);
  // Bled: the transparent border took the colour next to it.
  EXPECT_EQ(s.images[0].At(1, 2) & 0xFFFFFF, kRed & 0xFFFFFF);
  EXPECT_FALSE(s.masks[0].At(1, 1));
  EXPECT_TRUE(s.masks[0].At(2, 2));
  // Collision masks rebuilt with a rectangle over a manual box.
  Run("sprite_collision_mask(" + std::to_string(removed) + ", false, 2, 1, 3, 1, 2, 1, 0)");
  EXPECT_EQ(box(removed), "1,1,3,2");
}

// A picture drawn with one letter per pixel and the prepared images read back the same way,
// each pixel as the letter of its red, green and blue and its alpha in hex.
uint32_t Paint(char letter) {
  switch (letter) {
    case 'W':
      return 0xFFFFFFFFu;
    case 'w':
      return 0xFFFEFFFFu;  // next to white: not the background
    case 'R':
      return kRed;
    case 's':
      return 0x28FF0000u;  // red, alpha 40
    case 'h':
      return 0x14FF0000u;  // red, alpha 20
    case 't':
      return 0x80FFFFFFu;  // white, half transparent
    case 'G':
      return kGreen;
    case 'c':
      return 0x0000FF00u;  // green, fully transparent
    case 'B':
      return kBlue;
    default:
      return 0xFFFF00FFu;  // 'M', magenta
  }
}

// Rows of letters; blanks only part them for the reader.
TBitmap32 Picture(std::vector<std::string> rows) {
  for (std::string& row : rows) std::erase(row, ' ');
  TBitmap32 image(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.At(x, y) = Paint(rows[size_t(y)][size_t(x)]);
  return image;
}

std::vector<std::string> Describe(const TBitmap32& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      char letter = '?';
      for (char k : std::string("WwRGBM"))
        if ((Paint(k) & 0xFFFFFF) == (p & 0xFFFFFF)) letter = k;
      char cell[8];
      std::snprintf(cell, sizeof cell, "%s%c%02X", x ? " " : "", letter, unsigned(p >> 24));
      row += cell;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Describe(const TMask& mask) {
  std::vector<std::string> rows(size_t(mask.height), std::string(size_t(mask.width), '.'));
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      if (mask.At(x, y)) rows[size_t(y)][size_t(x)] = '#';
  return rows;
}

// The whole preparation of an added strip, pixel for pixel: each frame's own bottom-left
// colour made transparent (whatever its alpha), every neighbour of a transparent pixel
// faded by 32 for each while it has 32 to lose (clipped at the frame's edges), transparent pixels
// coloured from their first visible neighbour, and one mask of every visible pixel.
TEST_F(ResourceImageTest, RemovedBackgroundAndSmoothedEdgesPixelForPixel) {
  Make();
  const std::string file = WritePng("pinned.png", Picture({
                                                      "WWRRRWW MMMMMMM",
                                                      "WRRRRRw MBMMMBM",
                                                      "RRGGRRW MMMBMMM",
                                                      "WRRsRWW BBBBBBB",
                                                      "WWRhWWW MMMMMMM",
                                                      "WWWWWWt MWMMMMM",
                                                  }));
  const int s = int(Real("return sprite_add('" + file + "', 2, true, true, 0, 0)"));
  ASSERT_GE(s, 0);
  const CSprite& sprite = *Res().sprites.Get(s);
  ASSERT_EQ(sprite.ImageCount(), 2);
  EXPECT_EQ(Describe(sprite.images[0]), (std::vector<std::string>{
                                            "W00 R00 RDF RFF RDF R00 w00",
                                            "R00 R9F RDF RFF RDF R9F w9F",
                                            "RBF RBF GFF GFF RDF R9F R00",
                                            "R00 R9F RDF R08 R9F R00 W00",
                                            "W00 R00 R7F R14 R00 W00 W00",
                                            "W00 W00 R00 R00 W00 W00 W00",
                                        }));
  EXPECT_EQ(Describe(sprite.images[1]), (std::vector<std::string>{
                                            "M00 B00 M00 M00 M00 B00 M00",
                                            "B00 B1F B00 B00 B00 B1F B00",
                                            "B00 B00 B00 B5F B00 B00 B00",
                                            "B7F B3F B5F B5F B5F B3F B7F",
                                            "B00 B00 B00 B00 B00 B00 B00",
                                            "W00 W5F W00 M00 M00 M00 M00",
                                        }));
  ASSERT_EQ(sprite.masks.size(), 1u);
  EXPECT_EQ(Describe(sprite.masks[0]), (std::vector<std::string>{
                                           "..###..",
                                           ".######",
                                           "######.",
                                           "#######",
                                           "..##...",
                                           ".#.....",
                                       }));
  EXPECT_EQ(sprite.bbox, (RRect{0, 0, 6, 5}));
}

// Images one pixel wide or high have edges on both sides; backgrounds are prepared alike,
// and smoothing alone fades next to pixels that were transparent already.
TEST_F(ResourceImageTest, ThinImagesAreSmoothedWithinTheirEdges) {
  Make();
  struct Case {
    std::vector<std::string> picture;
    const char* add;  // with the file name for %s
    std::vector<std::vector<std::string>> images;
  };
  const Case cases[] = {
      {{"MRRMR"}, "background_add('%s', true, true)", {{"R00 RDF RDF R00 RDF"}}},
      {{"RB", "GB", "WM"},
       "sprite_add('%s', 2, true, true, 0, 0)",
       {{"RFF", "GDF", "G00"}, {"BFF", "BDF", "B00"}}},
      {{"R", "c", "R"}, "background_add('%s', false, true)", {{"RDF", "G00", "RDF"}}},
  };
  for (const Case& k : cases) {
    char code[512];
    std::snprintf(code, sizeof code, k.add, WritePng("thin.png", Picture(k.picture)).c_str());
    SCOPED_TRACE(code);
    const int i = int(Real(std::string("return ") + code));
    ASSERT_GE(i, 0);
    std::vector<std::vector<std::string>> images;
    if (k.add[0] == 'b')
      images.push_back(Describe(Res().backgrounds.Get(i)->image));
    else
      for (const TBitmap32& image : Res().sprites.Get(i)->images) images.push_back(Describe(image));
    EXPECT_EQ(images, k.images);
  }
}

TEST_F(ResourceImageTest, MergeSaveAndReloadKeepTheImages) {
  Make();
  const std::string a = WritePng("a.png", TBitmap32(4, 4, kRed));
  const std::string b = WritePng("b.png", TBitmap32(8, 2, kBlue));
  const int sa = int(Real("return sprite_add('" + a + "', 1, 0, 0, 0, 0)"));
  const int sb = int(Real("return sprite_add('" + b + "', 2, 0, 0, 0, 0)"));
  Run("sprite_merge(" + std::to_string(sa) + ", " + std::to_string(sb) + ")");
  const CSprite& merged = *Res().sprites.Get(sa);
  ASSERT_EQ(merged.ImageCount(), 3);
  EXPECT_EQ(merged.images[2].width, 4);
  EXPECT_EQ(merged.images[2].height, 4);
  EXPECT_EQ(merged.images[2].At(3, 3), kBlue);
  const std::string strip = Path("strip.png"), one = Path("one.BMP");
  Run("sprite_save_strip(" + std::to_string(sa) + ", '" + strip + "')");
  Run("sprite_save(" + std::to_string(sa) + ", 1, '" + one + "')");
  const int back = int(Real("return sprite_add('" + strip + "', 3, 0, 0, 0, 0)"));
  ASSERT_GE(back, 0);
  EXPECT_EQ(Res().sprites.Get(back)->images, merged.images);
  const int single = int(Real("return background_add('" + one + "', 0, 0)"));
  ASSERT_GE(single, 0);
  EXPECT_EQ(Res().backgrounds.Get(single)->image, merged.images[1]);
}

TEST_F(ResourceImageTest, SpriteAndBackgroundFilesRoundTrip) {
  Make();
  RSpriteFile file;
  file.origin_x = 3;
  file.origin_y = -2;
  file.images = {TBitmap32(5, 4, kRed), TBitmap32(5, 4, 0)};
  file.mask_shape = 1;  // rectangle
  file.separate_masks = true;
  file.bbox_mode = 2;  // manual
  file.bbox = {1, 0, 3, 2};
  const std::string spr = WriteFile("two.spr", WriteSpriteFile(file));
  const int s = int(Real("return sprite_add_sprite('" + spr + "')"));
  ASSERT_GE(s, 0);
  const CSprite& read = *Res().sprites.Get(s);
  EXPECT_EQ(read.origin_x, 3);
  EXPECT_EQ(read.origin_y, -2);
  EXPECT_EQ(read.images, file.images);
  ASSERT_EQ(read.masks.size(), 2u);
  EXPECT_TRUE(read.masks[1].At(2, 1)) << "a rectangle mask is solid where the image is not";
  EXPECT_EQ(read.bbox, (RRect{1, 0, 3, 2}));

  const std::string bgr = WriteFile("pic.bgr", WriteBackgroundFile(TBitmap32(3, 3, kGreen)));
  const int b = int(Real("return background_add_background('" + bgr + "')"));
  ASSERT_GE(b, 0);
  EXPECT_EQ(Res().backgrounds.Get(b)->image, TBitmap32(3, 3, kGreen));
  EXPECT_EQ(Real("return background_replace_background(" + std::to_string(b) + ", '" + spr + "')"),
            0)
      << "a sprite file is not a background file";
  EXPECT_EQ(Real("return sprite_replace_sprite(" + std::to_string(s) + ", '" + bgr + "')"), 0);
  EXPECT_EQ(Real("return sprite_replace_sprite(" + std::to_string(s) + ", '" + spr + "')"), 1);
}

// A frame marked "restore to previous" is taken away again before the next frame is drawn:
// the canvas goes back to what it was before that frame, however many frames came before.
TEST(GifFrames, RestoreToPreviousGivesBackTheCanvasBeforeTheFrame) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  std::vector<uint8_t> gif = GifCanvas(2, 1);
  GifFrame(gif, 0, 0, 2, 1, 0, 1);  // red, kept
  GifFrame(gif, 1, 0, 1, 1, 3, 1);  // white on the right, kept
  GifFrame(gif, 0, 0, 1, 1, 1, 3);  // green on the left, then restored
  GifFrame(gif, 1, 0, 1, 1, 2, 3);  // blue on the right, then restored
  GifFrame(gif, 0, 0, 1, 1, 2, 1);  // blue on the left, kept
  gif.push_back(0x3B);
  int w = 0, h = 0;
  std::vector<std::vector<uint32_t>> frames;
  ASSERT_TRUE(decode_gif_frames(gif, w, h, frames));
  ASSERT_EQ(frames.size(), 5u);
  const std::vector<std::vector<uint32_t>> expected = {
      {kRed, kRed}, {kRed, kWhite}, {kGreen, kWhite}, {kRed, kBlue}, {kBlue, kWhite}};
  for (size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(frames[k], expected[k]) << "frame " << k;
}

TEST_F(ResourceImageTest, DamagedAndOversizedFilesAreRefused) {
  Make();
  const std::vector<uint8_t> png = EncodePngFile(Stripes(64, 64, {kRed, kBlue}, 3));
  const std::vector<uint8_t> gif = TinyGif(8, 8, 3);
  // A PNG whose header declares 60000 × 60000 pixels, in well under 1 KB.
  std::vector<uint8_t> huge(png.begin(), png.begin() + 33);
  for (int i = 0; i < 2; ++i) {
    huge[size_t(16 + i * 4)] = 0;
    huge[size_t(17 + i * 4)] = 0;
    huge[size_t(18 + i * 4)] = 0xEA;
    huge[size_t(19 + i * 4)] = 0x60;
  }
  huge.resize(1000, 0);
  // A PNG with a data chunk declaring 2 GB right after its header, in a few dozen bytes.
  std::vector<uint8_t> long_chunk(png.begin(), png.begin() + 33);
  const uint8_t chunk_head[] = {0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T'};
  long_chunk.insert(long_chunk.end(), std::begin(chunk_head), std::end(chunk_head));
  long_chunk.resize(64, 0);
  RSpriteFile many;
  many.images.assign(3, TBitmap32(2, 2, kRed));
  std::vector<uint8_t> cut_sprite = WriteSpriteFile(many);
  cut_sprite.resize(cut_sprite.size() - 8);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* add;  // the add function and its arguments after the file name
  };
  const Case cases[] = {
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, "sprite_add('%s', 1, 0, 0, 0, 0)"},
      {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)),
       "sprite_add('%s', 1, 0, 0, 0, 0)"},
      {"cut.gif", std::vector<uint8_t>(gif.begin(), gif.begin() + 40),
       "sprite_add('%s', 1, 0, 0, 0, 0)"},
      {"huge.png", huge, "sprite_add('%s', 1, 0, 0, 0, 0)"},
      {"long_chunk.png", long_chunk, "sprite_add('%s', 1, 0, 0, 0, 0)"},
      {"long_chunk_background.png", long_chunk, "background_add('%s', 0, 0)"},
      {"huge.bmp", huge, "background_add('%s', 0, 0)"},
      {"bomb.gif", GifOfTinyFrames(4000, 4000, 10000), "sprite_add('%s', 1, 0, 0, 0, 0)"},
      {"cut.spr", cut_sprite, "sprite_add_sprite('%s')"},
      {"text.spr", {1, 2, 3}, "sprite_add_sprite('%s')"},
      {"text.bgr", {1, 2, 3, 4, 5, 6, 7, 8}, "background_add_background('%s')"},
  };
  for (const Case& k : cases) {
    char code[512];
    std::snprintf(code, sizeof code, k.add, WriteFile(k.name, k.bytes).c_str());
    EXPECT_EQ(Real(std::string("return ") + code), -1) << k.name;
  }
  EXPECT_EQ(Res().sprites.Count(), 0);
  EXPECT_EQ(Res().backgrounds.Count(), 0);
  // Many small frames on a small canvas are a fine animation.
  EXPECT_EQ(gif_frame_count(GifOfTinyFrames(2, 2, 10000)), 10000);
  const int s = int(Real("return sprite_add('" + WriteFile("many.gif", GifOfTinyFrames(2, 2, 300)) +
                         "', 1, 0, 0, 0, 0)"));
  ASSERT_GE(s, 0);
  EXPECT_EQ(Res().sprites.Get(s)->ImageCount(), 300);
}

TEST_F(ResourceImageTest, BackgroundsFromColoursAndGradients) {
  Make();
  const int plain = int(Real("return background_create_color(3, 2, make_color_rgb(10, 20, 30))"));
  EXPECT_EQ(Res().backgrounds.Get(plain)->image, TBitmap32(3, 2, MakeBGRA(10, 20, 30, 255)));
  const int across = int(Real("return background_create_gradient(4, 2, c_black, c_white, 0)"));
  const int down = int(Real("return background_create_gradient(2, 4, c_black, c_white, 1)"));
  const TBitmap32& h = Res().backgrounds.Get(across)->image;
  const TBitmap32& v = Res().backgrounds.Get(down)->image;
  for (int i = 0; i < 4; ++i) {
    const uint8_t level = uint8_t(h.At(i, 1));
    EXPECT_NEAR(level, 255 * i / 4.0, 1) << i;
    EXPECT_EQ(v.At(1, i), h.At(i, 0));
  }
  EXPECT_EQ(Real("return background_get_width(" + std::to_string(across) + ")"), 4);
  EXPECT_EQ(Real("return background_get_height(" + std::to_string(down) + ")"), 4);
}

}  // namespace
}  // namespace bk
