// Particle systems drawn in real offscreen frames: by depth among instances, in their order,
// with additive blending, falling back to the shape when a sprite is gone, in few draw calls;
// and the built-in shapes themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "particles/Particle_Fixture.h"
#include "particles/Particle_Form.h"

namespace bk {
namespace {

using ParticleDraw = ParticleGameTest;

// One blue square particle (24 × 24 at scale 0.5) at (32, 32) in a system of the given depth,
// and a red 16 × 16 instance over the same point at depth 0.
TEST_F(ParticleDraw, SystemsMergeWithInstancesByDepth) {
  // Skips instead of failing on machines where no offscreen frame can be opened.
  if (!Display()) GTEST_SKIP() << "no offscreen display";
  const int32_t room = AddPlainRoom(64, 64);
  const int32_t o = AddDrawnObject(AddSolidSprite(16, 16, kRed, 8, 8), 0);
  Place(room, o, 32, 32, 100001);
  StartGame();
  Exec(
      "global.ps = part_system_create(); global.pt = part_type_create(); "
      "part_type_shape(global.pt, pt_shape_square);"
      "part_type_size(global.pt, 0.5, 0.5, 0, 0); part_type_color1(global.pt, c_blue);"
      "part_particles_create(global.ps, 32, 32, global.pt, 1)");
  // The instance sits at depth 0, so systems at depth 0 or deeper are drawn under it and the
  // centre stays red, while shallower ones are drawn over it. The square spans x 20 to 44 and the
  // instance spans x 24 to 40, so x 22 shows only the particle.
  const struct {
    double depth;
    int centre;
  } cases[] = {{0, kRed}, {1, kRed}, {-1, kBlue}, {-100000, kBlue}, {100000, kRed}};
  for (const auto& c : cases) {
    Exec("part_system_depth(global.ps, " + std::to_string(c.depth) + ")");
    rt->DrawRoom();
    EXPECT_EQ(Pixel(32, 32), c.centre) << c.depth;
    EXPECT_EQ(Pixel(22, 32), kBlue) << c.depth;  // outside the instance
    EXPECT_EQ(Pixel(2, 2), kBlack) << c.depth;
  }
  // With automatic drawing off, DrawRoom leaves the square out; drawit then draws it at once, with
  // no further DrawRoom before the pixel is read.
  Exec("part_system_automatic_draw(global.ps, 0)");
  rt->DrawRoom();
  EXPECT_EQ(Pixel(22, 32), kBlack);
  Exec("part_system_drawit(global.ps)");
  EXPECT_EQ(Pixel(22, 32), kBlue);
}

// The two disks differ only in colour, so the centre pixel shows which one was drawn last.
TEST_F(ParticleDraw, OrderOldToNewOrNewToOld) {
  if (!Display()) GTEST_SKIP() << "no offscreen display";
  AddPlainRoom(64, 64);
  StartGame();
  Exec(
      "global.ps = part_system_create(); global.pt = part_type_create(); "
      "part_type_shape(global.pt, pt_shape_disk);"
      "part_particles_create_color(global.ps, 32, 32, global.pt, c_red, 1);"
      "part_particles_create_color(global.ps, 32, 32, global.pt, c_blue, 1);");
  rt->DrawRoom();
  EXPECT_EQ(Pixel(32, 32), kBlue);  // the newest on top
  Exec("part_system_draw_order(global.ps, 0)");
  rt->DrawRoom();
  EXPECT_EQ(Pixel(32, 32), kRed);  // the oldest on top
}

// Red added onto the blue background gives 0xFF00FF; the device states read afterwards show that
// normal blending is back once the system is drawn.
TEST_F(ParticleDraw, AdditiveBlendingAroundTheParticlesThenNormal) {
  if (!Display()) GTEST_SKIP() << "no offscreen display";
  AddPlainRoom(64, 64, kBlue);
  StartGame();
  Exec(
      "global.ps = part_system_create(); global.pt = part_type_create(); "
      "part_type_shape(global.pt, pt_shape_square);"
      "part_type_color1(global.pt, c_red); part_type_blend(global.pt, 1);"
      "part_particles_create(global.ps, 32, 32, global.pt, 1)");
  rt->DrawRoom();
  EXPECT_EQ(Pixel(32, 32), 0xFF00FF);
  EXPECT_EQ(G().device.states().blend_dest, kBlendInvSrcAlpha);
  EXPECT_FALSE(G().device.states().interpolation);  // restored after the system
}

// With its sprite, the particle is the green 8 × 8 image, so x 44 stays black.
TEST_F(ParticleDraw, TypeWhoseSpriteIsGoneDrawsItsShape) {
  if (!Display()) GTEST_SKIP() << "no offscreen display";
  AddPlainRoom(64, 64);
  const int32_t sprite = AddSolidSprite(8, 8, kGreen, 4, 4);
  StartGame();
  Exec(
      "global.ps = part_system_create(); global.pt = part_type_create(); "
      "part_type_shape(global.pt, pt_shape_square);"
      "part_type_sprite(global.pt, " +
      std::to_string(sprite) +
      ", 0, 0, 0);"
      "part_particles_create(global.ps, 32, 32, global.pt, 1)");
  rt->DrawRoom();
  EXPECT_EQ(Pixel(32, 32), kGreen);
  EXPECT_EQ(Pixel(44, 32), kBlack);
  // Once the sprite entry is emptied, the type's square is drawn, white because no colour was set,
  // and it is large enough to reach x 44.
  Res().sprites.items[size_t(sprite)].reset();
  rt->DrawRoom();
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFF);
  EXPECT_EQ(Pixel(44, 32), 0xFFFFFF);
}

// A thousand flares of one type, with their speeds, directions and orientations spread, still
// share one texture.
TEST_F(ParticleDraw, ParticlesOfOneTextureGoInOneDrawCall) {
  if (!Display()) GTEST_SKIP() << "no offscreen display";
  AddPlainRoom(64, 64);
  StartGame();
  Exec(
      "global.ps = part_system_create(); global.pt = part_type_create(); "
      "part_type_shape(global.pt, pt_shape_flare);"
      "part_type_color2(global.pt, c_red, c_blue); part_type_speed(global.pt, 0, 2, 0, 0);"
      "part_type_direction(global.pt, 0, 360, 0, 0); part_type_orientation(global.pt, 0, 360, 0, "
      "0, 0);"
      "part_particles_create(global.ps, 32, 32, global.pt, 1000); part_system_update(global.ps)");
  IDevice* d = G().device.device();
  // Flushing before the count and again after drawit makes the difference cover drawit's calls
  // alone.
  d->flush();
  const uint64_t before = d->draw_calls();
  Exec("part_system_drawit(global.ps)");
  d->flush();
  EXPECT_EQ(d->draw_calls() - before, 1u);
}

// Each of the 14 masks holds kShapeSize squared values, is dark in its corner and has some value
// above 100.
TEST(ParticleShapes, MasksHaveTheirNamedForm) {
  const auto& masks = particle_shape_masks();
  auto at = [&](int shape, int x, int y) {
    // Masks are stored row by row, so (x, y) is at y * kShapeSize + x.
    return int(masks[size_t(shape)][size_t(y * kShapeSize + x)]);
  };
  for (int k = 0; k < 14; ++k) {
    ASSERT_EQ(masks[size_t(k)].size(), size_t(kShapeSize * kShapeSize));
    EXPECT_EQ(at(k, 0, 0), 0) << k;
    EXPECT_GT(*std::max_element(masks[size_t(k)].begin(), masks[size_t(k)].end()), 100) << k;
  }
  // Single pixels per shape must be lit above 128 or dark: shape 0 is lit at the centre but not
  // one pixel to its right, and shapes 5 and 6 are dark at the centre but lit towards the right
  // edge.
  const struct {
    int shape, x, y;
    bool lit;
  } cases[] = {
      {0, 32, 32, true},  {0, 33, 32, false}, {1, 32, 32, true},   {1, 5, 5, false},
      {2, 10, 10, true},  {2, 4, 32, false},  {3, 10, 32, true},   {3, 32, 40, false},
      {4, 32, 8, true},   {4, 12, 12, false}, {5, 32, 32, false},  {5, 60, 32, true},
      {6, 32, 32, false}, {6, 54, 32, true},  {7, 32, 32, true},   {8, 32, 32, true},
      {8, 10, 10, false}, {9, 32, 32, true},  {9, 20, 20, false},  {10, 32, 32, true},
      {10, 2, 2, false},  {13, 32, 32, true}, {13, 50, 45, false},
  };
  // The message on failure prints the shape, the point and the mask value found there.
  for (const auto& c : cases)
    EXPECT_EQ(at(c.shape, c.x, c.y) > 128, c.lit)
        << c.shape << " at " << c.x << "," << c.y << ": " << at(c.shape, c.x, c.y);
}

}  // namespace
}  // namespace bk
