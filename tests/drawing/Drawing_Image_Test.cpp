// Sprites, backgrounds, textures and surfaces through the script functions: drawing with
// blend colour and alpha, surfaces drawn into and onto the screen, read and copied, and the
// answers for ids that do not exist.
#include <filesystem>
#include <fstream>
#include <vector>

#include "drawing/Drawing_Script_Fixture.h"
#include "graphics/Graphics_Bitmap_Ops.h"

namespace bk {
namespace {

constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class DrawingImages : public DrawingScriptTest {
 protected:
  // A w×h sprite whose pixels are white, with `images` sub-images; sub-image i has a red
  // pixel in column i of its top row so that tests can tell them apart.
  int32_t WhiteSprite(int w, int h, int ox, int oy, int images = 1) {
    CSprite s;
    s.origin_x = ox;
    s.origin_y = oy;
    for (int i = 0; i < images; ++i) {
      TBitmap32 b(w, h, 0xFFFFFFFFu);
      b.At(i, 0) = 0xFFFF0000u;
      s.images.push_back(b);
    }
    Res().sprites.Add("spr" + std::to_string(Res().sprites.Count()), s);
    return Res().sprites.Count() - 1;
  }
};

TEST_F(DrawingImages, SpriteExtScalesBlendsAndFadesAboutItsOrigin) {
  const int32_t spr = WhiteSprite(4, 4, 2, 2, 1);
  MakeDrawing();
  Run("draw_sprite_ext(" + std::to_string(spr) + ", 0, 20, 20, 2, 2, 0, c_lime, 0.5)");
  // Origin (2, 2) scaled by 2: the image covers 16..23 in both directions.
  EXPECT_TRUE(NearColor(Pixel(18, 18), 0x008000));  // lime at half alpha over black
  EXPECT_TRUE(NearColor(Pixel(23, 23), 0x008000));
  EXPECT_EQ(Pixel(15, 18), 0);
  EXPECT_EQ(Pixel(24, 18), 0);
  // Additive blending of two opaque sprites in red and blue gives magenta where they overlap
  // (each covers 16 × 16 pixels from its position less twice its scale).
  Run("draw_clear(0); draw_set_blend_mode(bm_add);"
      "draw_sprite_ext(" +
      std::to_string(spr) +
      ", 0, 40, 20, 4, 4, 0, c_red, 1);"
      "draw_sprite_ext(" +
      std::to_string(spr) +
      ", 0, 44, 24, 4, 4, 0, c_blue, 1);"
      "draw_set_blend_mode(bm_normal)");
  EXPECT_EQ(Pixel(33, 13), kRed);          // only the first
  EXPECT_EQ(Pixel(45, 25), kRed | kBlue);  // both
  EXPECT_EQ(Pixel(50, 30), kBlue);         // only the second
}

TEST_F(DrawingImages, SubImagesWrapAndTheTextureIsShared) {
  const int32_t spr = WhiteSprite(4, 4, 0, 0, 4);
  MakeDrawing();
  // Sub-image -1 is the last one: its red pixel is in column 3.
  Run("draw_sprite(" + std::to_string(spr) + ", -1, 10, 10)");
  EXPECT_EQ(Pixel(13, 10), kRed);
  EXPECT_EQ(Pixel(10, 10), 0xFFFFFF);
  EXPECT_EQ(Real("return sprite_get_texture(" + std::to_string(spr) +
                 ", 7) == sprite_get_texture(" + std::to_string(spr) + ", 3)"),
            1);
  EXPECT_EQ(
      Real("t = sprite_get_texture(" + std::to_string(spr) + ", 0); return texture_exists(t)"), 1);
  EXPECT_DOUBLE_EQ(
      Real("return texture_get_width(sprite_get_texture(" + std::to_string(spr) + ", 0))"), 1.0);
}

TEST_F(DrawingImages, BackgroundTiledCoversTheViewFromItsStart) {
  CBackground back;
  back.image = TBitmap32(8, 8, 0xFF00FF00u);  // green
  back.image.At(0, 0) = 0xFFFF0000u;          // red top-left corner
  Res().backgrounds.Add("back", back);
  MakeDrawing();
  Run("draw_background_tiled(0, 3, 5)");
  // Tiles start at 3 + 8k and 5 + 8k, also before the start.
  EXPECT_EQ(Pixel(3, 5), kRed);
  EXPECT_EQ(Pixel(59, 45), kRed);
  EXPECT_EQ(Pixel(0, 0), kGreen);
  EXPECT_EQ(Pixel(63, 47), kGreen);
}

TEST_F(DrawingImages, SurfaceDrawnIntoThenOntoTheScreen) {
  MakeDrawing();
  const double s = Real("s = surface_create(16, 12); return s");
  ASSERT_GE(s, 0);
  EXPECT_EQ(Real("return surface_set_target(s) + surface_set_target(s)"), 2)
      << "a second set is a success too";
  Run("draw_clear(c_blue); draw_set_color(c_red); draw_rectangle(4, 4, 7, 7, false); "
      "surface_reset_target()");
  EXPECT_EQ(Pixel(5, 5), 0) << "the screen is untouched while the surface is the target";
  EXPECT_EQ(Real("return surface_getpixel(s, 5, 5)"), kRed);
  EXPECT_EQ(Real("return surface_getpixel(s, 0, 0)"), kBlue);
  EXPECT_EQ(Real("return surface_getpixel(s, 16, 0)"), 0) << "outside the surface";
  EXPECT_EQ(Real("return surface_get_width(s) * 100 + surface_get_height(s)"), 1612);
  Run("draw_surface(s, 20, 10); draw_surface_stretched(s, 40, 0, 8, 6)");
  EXPECT_EQ(Pixel(20, 10), kBlue);
  EXPECT_EQ(Pixel(25, 15), kRed);
  EXPECT_EQ(Pixel(35, 21), kBlue);
  EXPECT_EQ(Pixel(36, 22), 0);
  EXPECT_EQ(Pixel(43, 3), kRed);  // half size: the square lands at 42..43
  Run("surface_free(s)");
  EXPECT_EQ(Real("return surface_exists(s)"), 0);
}

TEST_F(DrawingImages, SurfaceCopyPartCopiesPixelsCutToTheDestination) {
  MakeDrawing();
  Run("a = surface_create(8, 8); surface_set_target(a); draw_clear(c_red);"
      "b = surface_create(8, 8); surface_set_target(b); draw_clear(c_lime); surface_reset_target();"
      "surface_copy_part(b, 2, 2, a, 0, 0, 3, 3)");
  struct Case {
    int x, y, color;
  };
  for (const Case& c : std::vector<Case>{
           {2, 2, kRed}, {4, 4, kRed}, {5, 5, kGreen}, {1, 1, kGreen}, {4, 1, kGreen}}) {
    EXPECT_EQ(Real("return surface_getpixel(b, " + std::to_string(c.x) + ", " +
                   std::to_string(c.y) + ")"),
              c.color)
        << c.x << "," << c.y;
  }
  Run("surface_copy(b, 6, 6, a)");  // only 2 × 2 of it fits
  EXPECT_EQ(Real("return surface_getpixel(b, 7, 7)"), kRed);
  EXPECT_EQ(Real("return surface_getpixel(b, 5, 7)"), kGreen);
}

TEST_F(DrawingImages, SurfaceSaveWritesAnOpaqueImageByExtension) {
  MakeDrawing();
  const auto dir =
      std::filesystem::temp_directory_path() / ("bk_surface_save_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "shot.PNG").string(), bmp = (dir / "shot.bmp").string();
  Run("s = surface_create(6, 4); surface_set_target(s); draw_clear_alpha(c_red, 0.25); "
      "surface_reset_target();"
      "surface_save(s, \"" +
      png + "\"); surface_save_part(s, \"" + bmp + "\", 1, 1, 3, 2)");
  std::ifstream in(png, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto image = DecodePngFile(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 6);
  EXPECT_EQ(image->At(3, 2), 0xFFFF0000u);  // red with alpha 255
  std::ifstream in_bmp(bmp, std::ios::binary);
  std::vector<uint8_t> bmp_bytes((std::istreambuf_iterator<char>(in_bmp)), {});
  auto part = DecodeBitmapFile(bmp_bytes);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->width, 3);
  EXPECT_EQ(part->height, 2);
  std::filesystem::remove_all(dir);
}

TEST_F(DrawingImages, IdsThatDoNotExistDoNothingAndAnswerZeroOrMinusOne) {
  WhiteSprite(4, 4, 0, 0);
  MakeDrawing();
  struct Case {
    const char* code;
    double result;
  };
  for (const Case& c : std::vector<Case>{{"return sprite_get_texture(42, 0)", -1},
                                         {"return sprite_get_texture(-1, 0)", -1},
                                         {"return background_get_texture(3)", -1},
                                         {"return texture_exists(999)", 0},
                                         {"return texture_exists(-1)", 0},
                                         {"return texture_get_width(999)", 0},
                                         {"return texture_get_height(-5)", 0},
                                         {"return surface_exists(0)", 0},
                                         {"return surface_get_width(7)", 0},
                                         {"return surface_get_height(-1)", 0},
                                         {"return surface_get_texture(7)", -1},
                                         {"return surface_set_target(7)", 0},
                                         {"return surface_getpixel(7, 0, 0)", 0},
                                         {"return surface_create(0, 10)", -1}}) {
    EXPECT_EQ(Real(c.code), c.result) << c.code;
  }
  Run("draw_sprite(42, 0, 5, 5); draw_sprite_ext(-1, 0, 5, 5, 1, 1, 0, c_white, 1);"
      "draw_background(3, 0, 0); draw_background_tiled(3, 0, 0); draw_surface(7, 0, 0);"
      "draw_surface_general(7, 0, 0, 8, 8, 0, 0, 1, 1, 0, c_white, c_white, c_white, c_white, 1);"
      "surface_free(7); surface_copy(7, 0, 0, 8); surface_save(7, \"never.png\"); "
      "surface_reset_target();"
      "texture_preload(999); texture_set_priority(999, 1)");
  for (int y = 0; y < 48; y += 4)
    for (int x = 0; x < 64; x += 4) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
  EXPECT_FALSE(std::filesystem::exists("never.png"));
}

}  // namespace
}  // namespace bk
