// Render states as they show in pixels: filtering, repeat, culling, strips, fans and lines.
#include "Draw_Fixture.h"

namespace bk {
namespace {

using RenderStates = DrawTest;
constexpr uint32_t kRedColor = 0xFF0000;

TEST_F(RenderStates, InterpolationBlendsNeighbouringTexels) {
  // Black and white texels, stretched to 8 pixels wide.
  const int tex = make_texture(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
  const double u = textures_->texture_width(tex), v = textures_->texture_height(tex);
  const RQuadCorner quad[4] = {{0, 0, 0, 0, 0xFFFFFFFF},
                               {8, 0, u, 0, 0xFFFFFFFF},
                               {8, 1, u, v, 0xFFFFFFFF},
                               {0, 1, 0, v, 0xFFFFFFFF}};
  textures_->draw_quad(tex, quad);
  // Point sampling: hard edge in the middle.
  EXPECT_EQ(rgb(3, 0), 0u);
  EXPECT_EQ(rgb(4, 0), 0xFFFFFFu);
  device_->set_interpolation(true);
  device_->clear(0);
  textures_->draw_quad(tex, quad);
  device_->set_interpolation(false);
  const uint32_t mid = rgb(4, 0) & 0xFF;
  EXPECT_GT(mid, 40u);
  EXPECT_LT(mid, 215u);
  EXPECT_LT(rgb(3, 0) & 0xFF, mid);
}

TEST_F(RenderStates, RepeatAppliesToPrimitivesThatAskForTheStates) {
  // Texture coordinates 0..2 across 8 pixels: repeated, the red-green pair shows twice.
  const int tex = make_texture(2, 1, [](int x, int) { return x ? 0x00FF00u : 0xFF0000u; });
  const int handle = textures_->device_handle(tex);
  const float u = 2.0f * float(textures_->texture_width(tex));
  const RVertex fan[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                          {8, 0, 0, 0xFFFFFFFF, u, 0},
                          {8, 1, 0, 0xFFFFFFFF, u, 0.5f},
                          {0, 1, 0, 0xFFFFFFFF, 0, 0.5f}};
  // The texture is 2 wide, so coverage is 1 and u runs 0..2: two periods when repeating.
  device_->set_texture_repeat(true);
  device_->device()->draw(PrimitiveKind::TriangleFan, handle, TextureAddress::FromStates, fan);
  EXPECT_EQ(rgb(1, 0), 0xFF0000u);
  EXPECT_EQ(rgb(3, 0), 0x00FF00u);
  EXPECT_EQ(rgb(5, 0), 0xFF0000u);
  EXPECT_EQ(rgb(7, 0), 0x00FF00u);
  // Quads of images always clamp, whatever the state.
  device_->device()->draw(PrimitiveKind::TriangleFan, handle, TextureAddress::Clamp, fan);
  EXPECT_EQ(rgb(5, 0), 0x00FF00u);
  // Without the state the same primitive clamps too.
  device_->set_texture_repeat(false);
  device_->device()->draw(PrimitiveKind::TriangleFan, handle, TextureAddress::FromStates, fan);
  EXPECT_EQ(rgb(5, 0), 0x00FF00u);
}

TEST_F(RenderStates, CullingDropsTrianglesTurningCounterClockwiseOnScreen) {
  // On the screen (y down) 0,0 → 10,0 → 0,10 turns clockwise.
  const RVertex clockwise[3] = {
      {0, 0, 0, 0xFFFF0000, 0, 0}, {10, 0, 0, 0xFFFF0000, 0, 0}, {0, 10, 0, 0xFFFF0000, 0, 0}};
  const RVertex counter[3] = {
      {20, 0, 0, 0xFF00FF00, 0, 0}, {20, 10, 0, 0xFF00FF00, 0, 0}, {30, 0, 0, 0xFF00FF00, 0, 0}};
  IDevice* d = device_->device();
  device_->set_culling(true);
  d->draw(PrimitiveKind::TriangleList, 0, TextureAddress::Clamp, clockwise);
  d->draw(PrimitiveKind::TriangleList, 0, TextureAddress::Clamp, counter);
  EXPECT_EQ(rgb(2, 2), 0xFF0000u);
  EXPECT_EQ(rgb(22, 2), 0u);
  device_->set_culling(false);
  d->draw(PrimitiveKind::TriangleList, 0, TextureAddress::Clamp, counter);
  EXPECT_EQ(rgb(22, 2), 0x00FF00u);
}

TEST_F(RenderStates, StripsAndFansBecomeTheSameTriangles) {
  // A 4-vertex strip and the equivalent fan cover the same square; with culling on, the
  // strip's second triangle keeps its orientation.
  IDevice* d = device_->device();
  const RVertex strip[4] = {{0, 0, 0, 0xFFFF0000, 0, 0},
                            {10, 0, 0, 0xFFFF0000, 0, 0},
                            {0, 10, 0, 0xFFFF0000, 0, 0},
                            {10, 10, 0, 0xFFFF0000, 0, 0}};
  const RVertex fan[4] = {{20, 0, 0, 0xFF00FF00, 0, 0},
                          {30, 0, 0, 0xFF00FF00, 0, 0},
                          {30, 10, 0, 0xFF00FF00, 0, 0},
                          {20, 10, 0, 0xFF00FF00, 0, 0}};
  device_->set_culling(true);
  d->draw(PrimitiveKind::TriangleStrip, 0, TextureAddress::Clamp, strip);
  d->draw(PrimitiveKind::TriangleFan, 0, TextureAddress::Clamp, fan);
  device_->set_culling(false);
  for (int y : {1, 8})
    for (int x : {1, 8}) {
      EXPECT_EQ(rgb(x, y), 0xFF0000u) << x << "," << y;
      EXPECT_EQ(rgb(20 + x, y), 0x00FF00u) << x << "," << y;
    }
}

TEST_F(RenderStates, LinesLightThePixelsBetweenTheirEnds) {
  IDevice* d = device_->device();
  const RVertex strip[3] = {
      {2, 2, 0, 0xFFFFFFFF, 0, 0}, {12, 2, 0, 0xFFFFFFFF, 0, 0}, {12, 8, 0, 0xFFFFFFFF, 0, 0}};
  d->draw(PrimitiveKind::LineStrip, 0, TextureAddress::Clamp, strip);
  for (int x = 2; x < 12; ++x) EXPECT_EQ(rgb(x, 2), 0xFFFFFFu) << x;
  for (int y = 3; y < 8; ++y) EXPECT_EQ(rgb(12, y), 0xFFFFFFu) << y;
  EXPECT_EQ(rgb(2, 3), 0u);
}

TEST_F(RenderStates, FlatShadingTakesTheFirstVertexOfEachTriangle) {
  IDevice* d = device_->device();
  // One triangle with three colours; flat: all red. Gouraud: a mix in the middle.
  const RVertex tri[3] = {
      {0, 0, 0, 0xFFFF0000, 0, 0}, {30, 0, 0, 0xFF00FF00, 0, 0}, {0, 30, 0, 0xFF0000FF, 0, 0}};
  device_->set_shading(false);
  d->draw(PrimitiveKind::TriangleList, 0, TextureAddress::Clamp, tri);
  EXPECT_EQ(rgb(8, 8), 0xFF0000u);
  EXPECT_EQ(rgb(25, 2), 0xFF0000u);
  // A fan's triangles start at their rim vertex: vertex 1 for the first, vertex 2 for the second.
  const RVertex fan[4] = {{40, 0, 0, 0xFFFF0000, 0, 0},
                          {60, 0, 0, 0xFF00FF00, 0, 0},
                          {60, 20, 0, 0xFF0000FF, 0, 0},
                          {40, 20, 0, 0xFFFFFFFF, 0, 0}};
  d->draw(PrimitiveKind::TriangleFan, 0, TextureAddress::Clamp, fan);
  EXPECT_EQ(rgb(57, 3), 0x00FF00u);
  EXPECT_EQ(rgb(43, 17), 0x0000FFu);
  // A strip's triangles start at vertices 0 and 1.
  const RVertex strip[4] = {{70, 0, 0, 0xFFFF0000, 0, 0},
                            {90, 0, 0, 0xFF00FF00, 0, 0},
                            {70, 20, 0, 0xFF0000FF, 0, 0},
                            {90, 20, 0, 0xFFFFFFFF, 0, 0}};
  d->draw(PrimitiveKind::TriangleStrip, 0, TextureAddress::Clamp, strip);
  EXPECT_EQ(rgb(72, 3), 0xFF0000u);
  EXPECT_EQ(rgb(88, 17), 0x00FF00u);
  device_->set_shading(true);
  d->draw(PrimitiveKind::TriangleList, 0, TextureAddress::Clamp, tri);
  const uint32_t mixed = rgb(8, 8);
  EXPECT_NE(mixed, 0xFF0000u);
  EXPECT_GT(mixed >> 8 & 0xFF, 0u);
}

TEST_F(RenderStates, HiddenSurfacesIn3DModeUseDepthAndSkipTransparentTexels) {
  // Ortho camera in 3-D mode so that depth is the only change.
  device_->set_mode_3d(true);
  device_->set_use_projection_3d(false);
  device_->set_view_projection(0, 0, 200, 150, 0);
  device_->set_hidden(true);
  device_->clear(0);  // clears depth too in 3-D mode
  const int red = make_texture(4, 4, [](int, int) { return kRedColor; });
  TBitmap32 holed(4, 4, 0xFF0000FF);  // blue with a transparent column 0
  for (int y = 0; y < 4; ++y) holed.At(0, y) = 0;
  const int blue = textures_->texture_from_bitmap(holed);
  device_->set_depth(100);
  textures_->draw_texture_rect(blue, 0, 0, 4, 4, 0xFFFFFF, 1);
  device_->set_depth(200);  // farther: hidden where blue is, visible through its hole
  textures_->draw_texture_rect(red, 0, 0, 4, 4, 0xFFFFFF, 1);
  EXPECT_EQ(rgb(2, 2), 0x0000FFu);
  EXPECT_EQ(rgb(0, 2), 0xFF0000u);
  device_->set_hidden(false);
  textures_->draw_texture_rect(red, 0, 0, 4, 4, 0xFFFFFF, 1);
  EXPECT_EQ(rgb(2, 2), 0xFF0000u);
  device_->set_mode_3d(false);
  EXPECT_EQ(device_->depth(), 0.0);
  device_->set_depth(500);
  EXPECT_EQ(device_->depth(), 0.0);  // outside 3-D mode the depth stays 0
}

}  // namespace
}  // namespace bk
