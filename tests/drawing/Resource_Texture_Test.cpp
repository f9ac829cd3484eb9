// Images changed by the resource functions are drawn as they are now: the textures made
// from the old images are released and made again, never drawn stale.
#include "drawing/Drawing_Script_Fixture.h"
#include "graphics/Graphics_Bitmap_Ops.h"
#include "support/Support_File.h"

namespace bk {
namespace {

// Fixture that writes test images as PNG files into its folder, so that the script functions can
// load them by path.
class ResourceTextureTest : public DrawingScriptTest {
 protected:
  // Encodes the image as PNG and writes it to folder / name. A failed write is recorded as a test
  // failure, but the path is still returned.
  std::string WritePng(const std::string& name, const TBitmap32& image) {
    const std::vector<uint8_t> bytes = EncodePngFile(image);
    EXPECT_TRUE(WriteWholeFile(
        folder / name,
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    return (folder / name).string();
  }
};

// Each case draws a resource once so that its texture exists, changes the image behind it, and
// draws again. A stale texture would still show red.
TEST_F(ResourceTextureTest, ReplacedSpritesAndBackgroundsAreNotDrawnFromStaleTextures) {
  MakeDrawing();
  // The bitmap constants are written as 0xAARRGGBB. The expected colours below use the 0xBBGGRR
  // game form, so 0x0000FF is red and 0xFF0000 is blue.
  const std::string red = WritePng("red.png", TBitmap32(8, 8, 0xFFFF0000u));
  const std::string blue = WritePng("blue.png", TBitmap32(8, 8, 0xFF0000FFu));
  Real("global.s = sprite_add('" + red +
       "', 1, 0, 0, 0, 0); global.b = background_create_color(8, 8, c_red)");
  struct Case {
    const char* change;  // run after a first drawing
    const char* draw;
    int color;  // what the second drawing shows
  };
  // In the last case the blue image's channels sum to 255, so the alpha becomes 255 × 255 / 765 =
  // 85. A red sprite at alpha 85 over black shows red 0x55, which is 0x000055 in game form. The
  // background_assign case expects c_green, 0x008000.
  const Case cases[] = {
      {"sprite_replace(global.s, '%s', 1, 0, 0, 0, 0)", "draw_sprite(global.s, 0, 0, 0)", 0xFF0000},
      {"sprite_assign(global.s, sprite_add('%s', 1, 0, 0, 0, 0))", "draw_sprite(global.s, 0, 0, 0)",
       0xFF0000},
      {"background_replace(global.b, '%s', 0, 0)", "draw_background(global.b, 0, 0)", 0xFF0000},
      {"background_assign(global.b, background_create_color(8, 8, c_green))",
       "draw_background(global.b, 0, 0)", 0x008000},
      {"sprite_set_alpha_from_sprite(global.s, sprite_add('%s', 1, 0, 0, 0, 0))",
       "draw_clear(c_black); draw_sprite(global.s, 0, 0, 0)", 0x000055},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    // Back to red, drawn once so that the textures exist.
    Real("sprite_replace(global.s, '" + red +
         "', 1, 0, 0, 0, 0);"
         "background_replace(global.b, '" +
         red + "', 0, 0)");
    Real(std::string("draw_clear(c_black); ") + k.draw);
    EXPECT_TRUE(NearColor(Pixel(4, 4), 0x0000FF));
    char change[256];
    // Puts the blue file's path into the %s of the change. Changes without %s ignore the extra
    // argument.
    std::snprintf(change, sizeof change, k.change, blue.c_str());
    Real(change);
    // No clear is needed here, because the opaque 8 × 8 image covers pixel (4, 4) again. The alpha
    // case clears inside its own draw string.
    Real(k.draw);
    EXPECT_TRUE(NearColor(Pixel(4, 4), k.color));
  }
  // A deleted sprite's textures are released, and a new sprite never draws the old one's.
  Real("sprite_delete(global.s); draw_clear(c_black); global.t = sprite_add('" + blue +
       "', 1, 0, 0, 0, 0); draw_sprite(global.t, 0, 0, 0)");
  // 0xFF0000 is blue in game form, the colour of the new sprite's own file.
  EXPECT_TRUE(NearColor(Pixel(4, 4), 0xFF0000));
}

TEST_F(ResourceTextureTest, SpritesAndBackgroundsFromTheFrameAndFromSurfaces) {
  MakeDrawing();
  // The sprite and the background are taken from the red frame. The sprite's second image is added
  // only after the clear to blue, and it is a 4-wide strip taken from x 4.
  Real(
      "draw_clear(c_red); global.s = sprite_create_from_screen(0, 0, 8, 8, false, false, 2, 3);"
      "global.b = background_create_from_screen(2, 2, 4, 4, false, false);"
      "draw_clear(c_blue); sprite_add_from_screen(global.s, 4, 0, 4, 8, false, false)");
  // These values are compared with bitmap pixels, not with 0xBBGGRR game colours.
  const uint32_t red = MakeBGRA(255, 0, 0, 255), blue = MakeBGRA(0, 0, 255, 255);
  // Index 0 is the first sprite made in this drawing, global.s. The first background and the
  // surface captures below are read by index in the same way.
  const CSprite& s = *Res().sprites.Get(0);
  ASSERT_EQ(s.ImageCount(), 2);
  EXPECT_EQ(s.images[0].At(0, 0), red);
  EXPECT_EQ(s.images[0].At(7, 7), red);
  EXPECT_EQ(s.images[1].width, 8) << "an added image takes the sprite's size";
  EXPECT_EQ(s.images[1].At(7, 0), blue);
  EXPECT_EQ(s.origin_x, 2);
  EXPECT_EQ(s.origin_y, 3);
  const CBackground& b = *Res().backgrounds.Get(0);
  EXPECT_EQ(b.image.width, 4);
  EXPECT_EQ(b.image.At(3, 3), red);

  // Cleared to lime, the 6 × 5 surface gives a 4 × 3 sprite from its part at (1, 1) and a
  // background covering all of it.
  Real(
      "global.f = surface_create(6, 5); surface_set_target(global.f); draw_clear(c_lime);"
      "surface_reset_target();"
      "global.t = sprite_create_from_surface(global.f, 1, 1, 4, 3, false, false, 0, 0);"
      "global.u = background_create_from_surface(global.f, 0, 0, 6, 5, false, false)");
  // Index 1 is global.t, the second sprite made in this drawing.
  const TBitmap32& from_surface = Res().sprites.Get(1)->images[0];
  EXPECT_EQ(from_surface.width, 4);
  EXPECT_EQ(from_surface.height, 3);
  EXPECT_EQ(from_surface.At(2, 2), MakeBGRA(0, 255, 0, 255));
  EXPECT_EQ(Res().backgrounds.Get(1)->image.width, 6);
}

// What was drawn, not only what was cleared, is read back: a filled rectangle of a known
// colour on the frame and on a surface, taken into sprites and backgrounds.
TEST_F(ResourceTextureTest, DrawnRectanglesAreReadBackIntoNewImages) {
  MakeDrawing();
  const uint32_t paint = MakeBGRA(200, 100, 50, 255), black = MakeBGRA(0, 0, 0, 255);
  // Inside the rectangle (2, 1)..(5, 4) of an 8 × 8 capture, and outside it.
  const auto check = [&](const TBitmap32& image, int dx, int dy, const char* what) {
    // The names the trace records are those of the functions that captured each image.
    SCOPED_TRACE(what);
    // dx and dy shift frame coordinates into the image: a capture starting at (1, 1) holds frame
    // pixel (3, 2) at (2, 1). The asserts make sure the probes at x 6 and y 5 lie inside.
    ASSERT_GE(image.width, 7 - dx);
    ASSERT_GE(image.height, 6 - dy);
    EXPECT_EQ(image.At(3 - dx, 2 - dy), paint);
    EXPECT_EQ(image.At(4 - dx, 3 - dy), paint);
    EXPECT_EQ(image.At(6 - dx, 3 - dy), black);
    EXPECT_EQ(image.At(3 - dx, 5 - dy), black);
  };
  // The rectangle covers (2, 1)..(5, 4) on black, so pixels (6, 3) and (3, 5) stay black.
  const char* draw =
      "draw_clear(c_black); draw_set_color(make_color_rgb(200, 100, 50));"
      "draw_rectangle(2, 1, 5, 4, false);";
  Real(std::string(draw) +
       "global.s = sprite_create_from_screen(0, 0, 8, 8, false, false, 0, 0);"
       "global.b = background_create_from_screen(1, 1, 7, 7, false, false);"
       "sprite_add_from_screen(global.s, 0, 0, 8, 8, false, false)");
  const CSprite& s = *Res().sprites.Get(0);
  ASSERT_EQ(s.ImageCount(), 2);
  check(s.images[0], 0, 0, "sprite_create_from_screen");
  check(s.images[1], 0, 0, "sprite_add_from_screen");
  check(Res().backgrounds.Get(0)->image, 1, 1, "background_create_from_screen");

  // The frame is cleared to white after the surface is drawn. Because of that, black and paint can
  // only come from the surface, never from the frame.
  Real(std::string("global.f = surface_create(8, 8); surface_set_target(global.f);") + draw +
       "surface_reset_target(); draw_clear(c_white);"
       "global.t = sprite_create_from_surface(global.f, 0, 0, 8, 8, false, false, 0, 0);"
       "global.u = background_create_from_surface(global.f, 1, 1, 7, 7, false, false)");
  check(Res().sprites.Get(1)->images[0], 0, 0, "sprite_create_from_surface");
  check(Res().backgrounds.Get(1)->image, 1, 1, "background_create_from_surface");
}

}  // namespace
}  // namespace bk
