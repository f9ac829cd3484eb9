// 3-D mode as games see it: the functions and their argument counts, the mode with its
// camera, depth and surfaces, the transform stack, and the pixels of shapes, primitives,
// hidden surfaces, culling, fog, lights and models in a 64 × 48 offscreen frame.
#include <gtest/gtest.h>

#include "drawing/Drawing_Script_Fixture.h"
#include "script/Code_Function.h"

namespace bk {
namespace {

class ThreeD : public DrawingScriptTest {
 protected:
  void SetUp() override {
    DrawingScriptTest::SetUp();
    if (IsSkipped()) return;
    MakeDrawing();
  }
  // Enters 3-D mode with the default camera on the whole frame, cleared to black.
  void Start() {
    ASSERT_EQ(Real("return d3d_start()"), 1);
    Run("draw_clear(c_black)");
  }
  // The grey level of a pixel (its red byte).
  int Grey(int x, int y) { return Pixel(x, y) & 0xFF; }
};

TEST_F(ThreeD, EveryFunctionIsThereWithItsArgumentCount) {
  const struct {
    const char* name;
    int count;
  } rows[] = {
      {"d3d_start", 0},
      {"d3d_end", 0},
      {"d3d_set_perspective", 1},
      {"d3d_set_hidden", 1},
      {"d3d_set_depth", 1},
      {"d3d_set_lighting", 1},
      {"d3d_set_shading", 1},
      {"d3d_set_fog", 4},
      {"d3d_set_culling", 1},
      {"d3d_primitive_begin", 1},
      {"d3d_primitive_begin_texture", 2},
      {"d3d_primitive_end", 0},
      {"d3d_vertex", 3},
      {"d3d_vertex_color", 5},
      {"d3d_vertex_texture", 5},
      {"d3d_vertex_texture_color", 7},
      {"d3d_vertex_normal", 6},
      {"d3d_vertex_normal_color", 8},
      {"d3d_vertex_normal_texture", 8},
      {"d3d_vertex_normal_texture_color", 10},
      {"d3d_draw_block", 9},
      {"d3d_draw_cylinder", 11},
      {"d3d_draw_cone", 11},
      {"d3d_draw_ellipsoid", 10},
      {"d3d_draw_wall", 9},
      {"d3d_draw_floor", 9},
      {"d3d_set_projection", 9},
      {"d3d_set_projection_ext", 13},
      {"d3d_set_projection_ortho", 5},
      {"d3d_set_projection_perspective", 5},
      {"d3d_transform_set_identity", 0},
      {"d3d_transform_set_translation", 3},
      {"d3d_transform_add_translation", 3},
      {"d3d_transform_set_scaling", 3},
      {"d3d_transform_add_scaling", 3},
      {"d3d_transform_set_rotation_x", 1},
      {"d3d_transform_set_rotation_y", 1},
      {"d3d_transform_set_rotation_z", 1},
      {"d3d_transform_add_rotation_x", 1},
      {"d3d_transform_add_rotation_y", 1},
      {"d3d_transform_add_rotation_z", 1},
      {"d3d_transform_set_rotation_axis", 4},
      {"d3d_transform_add_rotation_axis", 4},
      {"d3d_transform_stack_clear", 0},
      {"d3d_transform_stack_empty", 0},
      {"d3d_transform_stack_push", 0},
      {"d3d_transform_stack_pop", 0},
      {"d3d_transform_stack_top", 0},
      {"d3d_transform_stack_discard", 0},
      {"d3d_light_define_direction", 5},
      {"d3d_light_define_point", 6},
      {"d3d_light_enable", 2},
      {"d3d_model_create", 0},
      {"d3d_model_destroy", 1},
      {"d3d_model_clear", 1},
      {"d3d_model_load", 2},
      {"d3d_model_save", 2},
      {"d3d_model_draw", 5},
      {"d3d_model_primitive_begin", 2},
      {"d3d_model_primitive_end", 1},
      {"d3d_model_vertex", 4},
      {"d3d_model_vertex_color", 6},
      {"d3d_model_vertex_texture", 6},
      {"d3d_model_vertex_texture_color", 8},
      {"d3d_model_vertex_normal", 7},
      {"d3d_model_vertex_normal_color", 9},
      {"d3d_model_vertex_normal_texture", 9},
      {"d3d_model_vertex_normal_texture_color", 11},
      {"d3d_model_block", 9},
      {"d3d_model_cylinder", 11},
      {"d3d_model_cone", 11},
      {"d3d_model_ellipsoid", 10},
      {"d3d_model_wall", 9},
      {"d3d_model_floor", 9},
  };
  for (const auto& row : rows) {
    int32_t index = -1;
    ASSERT_TRUE(FindFunction(*state, row.name, index)) << row.name;
    EXPECT_EQ(ArgumentCount(*state, index), row.count) << row.name;
  }
}

TEST_F(ThreeD, ModeSwitchesFreeSurfacesOnceAndKeepTheDepthInRange) {
  EXPECT_EQ(Real("s = surface_create(8, 8); return d3d_start()"), 1);
  EXPECT_EQ(Real("return surface_exists(s)"), 0);  // the device was reset
  // Starting again changes nothing: a new surface survives.
  EXPECT_EQ(Real("s = surface_create(8, 8); return d3d_start() * 10 + surface_exists(s)"), 11);
  Run("d3d_set_depth(20000)");
  EXPECT_EQ(graphics_.device.depth(), 16000);
  Run("d3d_set_depth(-20000)");
  EXPECT_EQ(graphics_.device.depth(), -16000);
  EXPECT_EQ(Real("return d3d_end() * 10 + surface_exists(s)"), 10);
  Run("d3d_set_depth(20000)");
  EXPECT_EQ(graphics_.device.depth(), 0);  // flat drawing stays at 0
}

TEST_F(ThreeD, TransformStackHolds1001MatricesAndRefusesTheRest) {
  EXPECT_EQ(Real("n = 0; for (i = 0; i < 1001; i += 1) n += d3d_transform_stack_push();"
                 "return n * 10 + d3d_transform_stack_push()"),
            10010);
  EXPECT_EQ(Real("n = 0; for (i = 0; i < 1002; i += 1) n += d3d_transform_stack_pop();"
                 "return n * 10 + d3d_transform_stack_empty()"),
            10011);
  EXPECT_EQ(Real("return d3d_transform_stack_top() + d3d_transform_stack_discard()"), 0);
  EXPECT_EQ(Real("d3d_transform_stack_push(); d3d_transform_stack_clear();"
                 "return d3d_transform_stack_empty()"),
            1);
}

TEST_F(ThreeD, DefaultPerspectiveShowsTheRoomUprightAndFartherThingsSmaller) {
  Start();
  // Flat drawing at depth 0 lands where the flat camera puts it, the right way up.
  Run("draw_set_color(c_red); draw_rectangle(0, 0, 63, 23, false);"
      "draw_set_color(c_blue); draw_rectangle(0, 24, 63, 47, false);"
      "draw_set_color(c_lime); draw_rectangle(0, 0, 15, 47, false)");
  EXPECT_EQ(Pixel(40, 10), 0x0000FF);
  EXPECT_EQ(Pixel(40, 38), 0xFF0000);
  EXPECT_EQ(Pixel(5, 10), 0x00FF00);
  // A floor at z 0 in front of a block twice as far away (which shows at half size).
  Run("draw_clear(c_black); draw_set_color(c_yellow); d3d_draw_floor(0, 0, 0, 8, 8, 0, -1, 1, 1);"
      "draw_set_color(c_red); d3d_draw_block(16, 12, 64, 48, 36, 96, -1, 1, 1)");
  EXPECT_EQ(Pixel(4, 4), 0x00FFFF);
  EXPECT_EQ(Pixel(12, 4), 0);
  EXPECT_EQ(Pixel(32, 24), 0x0000FF);
  EXPECT_EQ(Pixel(26, 20), 0x0000FF);
  EXPECT_EQ(Pixel(21, 24), 0);  // outside x 24..40
  EXPECT_EQ(Pixel(32, 16), 0);  // outside y 18..30
}

TEST_F(ThreeD, ASetPerspectiveLooksDownOnTheRoom) {
  Start();
  // From above, up being -y: the floor's quarters show as the room's quarters.
  Run("d3d_set_projection_ext(32, 24, 100, 32, 24, 0, 0, -1, 0, 90, 64 / 48, 1, 1000);"
      "draw_set_color(c_red); d3d_draw_floor(-500, -500, 0, 32, 24, 0, -1, 1, 1);"
      "draw_set_color(c_lime); d3d_draw_floor(32, -500, 0, 500, 24, 0, -1, 1, 1);"
      "draw_set_color(c_blue); d3d_draw_floor(-500, 24, 0, 32, 500, 0, -1, 1, 1);"
      "draw_set_color(c_white); d3d_draw_floor(32, 24, 0, 500, 500, 0, -1, 1, 1)");
  EXPECT_EQ(Pixel(10, 10), 0x0000FF);
  EXPECT_EQ(Pixel(54, 10), 0x00FF00);
  EXPECT_EQ(Pixel(10, 38), 0xFF0000);
  EXPECT_EQ(Pixel(54, 38), 0xFFFFFF);
  // Moving the eye up keeps the centre and shrinks the rest: a small block stays centred.
  Run("draw_clear(c_black); d3d_set_projection(32, 24, 150, 32, 24, 0, 0, -1, 0);"
      "draw_set_color(c_red); d3d_draw_block(22, 14, 0, 42, 34, 10, -1, 1, 1)");
  EXPECT_EQ(Pixel(32, 24), 0x0000FF);
  EXPECT_EQ(Pixel(10, 10), 0);
}

TEST_F(ThreeD, NearerShapesHideFartherOnesOnlyWithHiddenSurfaces) {
  Start();
  const char* scene =
      "draw_clear(c_black); draw_set_color(c_red); d3d_draw_floor(0, 0, 10, 64, 48, 10, -1, 1, 1);"
      "draw_set_color(c_blue); d3d_draw_block(0, 0, 50, 64, 48, 60, -1, 1, 1)";
  Run(scene);
  EXPECT_EQ(Pixel(32, 24), 0x0000FF);
  Run("d3d_set_hidden(false)");
  Run(scene);
  EXPECT_EQ(Pixel(32, 24), 0xFF0000);
}

TEST_F(ThreeD, CullingDropsFacesTurningCounterClockwiseOnTheScreen) {
  Start();
  const char* triangles =
      "draw_clear(c_black); draw_set_color(c_red); d3d_primitive_begin(pr_trianglelist);"
      "d3d_vertex(10, 10, 0); d3d_vertex(30, 10, 0); d3d_vertex(10, 30, 0);"  // clockwise
      "d3d_vertex(40, 10, 0); d3d_vertex(40, 30, 0); d3d_vertex(60, 10, 0);"  // counter-clockwise
      "d3d_vertex(0, 40, 0);"  // a seventh vertex makes no triangle
      "d3d_primitive_end()";
  Run(triangles);
  EXPECT_EQ(Pixel(14, 14), 0x0000FF);
  EXPECT_EQ(Pixel(44, 14), 0x0000FF);
  Run("d3d_set_culling(true)");
  Run(triangles);
  EXPECT_EQ(Pixel(14, 14), 0x0000FF);
  EXPECT_EQ(Pixel(44, 14), 0);
  // A block seen from outside through a set camera keeps its near faces.
  Run("draw_clear(c_black); d3d_set_projection_ext(32, 24, 100, 32, 24, 0, 0, -1, 0, 90, 4 / 3, 1,"
      "1000); d3d_draw_block(20, 12, 0, 44, 36, 20, -1, 1, 1)");
  EXPECT_EQ(Pixel(32, 24), 0x0000FF);
}

TEST_F(ThreeD, FogBlendsFromItsStartAndCoversEverythingBeyondItsEnd) {
  Start();
  // The default camera is 64 in front of z 0; fog from 20 to 60 away.
  Run("d3d_set_fog(true, c_lime, 20, 60); draw_set_color(c_red)");
  const struct {
    int z;
    int expected;
  } cases[] = {{-54, 0x0000FF}, {-24, 0x008080}, {0, 0x00FF00}, {300, 0x00FF00}};
  for (const auto& c : cases) {
    const std::string z = std::to_string(c.z);
    Run("draw_clear(c_black); d3d_draw_floor(-2000, -2000, " + z + ", 2000, 2000, " + z +
        ", -1, 1, 1)");
    EXPECT_TRUE(NearColor(Pixel(32, 24), c.expected, 3)) << "z " << c.z;
  }
  Run("d3d_set_fog(false, c_lime, 20, 60); draw_clear(c_black);"
      "d3d_draw_floor(-2000, -2000, 0, 2000, 2000, 0, -1, 1, 1)");
  EXPECT_EQ(Pixel(32, 24), 0x0000FF);
}

TEST_F(ThreeD, LightsShadeFacesByTheirAngleAndDistance) {
  Start();
  // Three quads facing the camera, sideways and half-way, under a light shining into the
  // screen; the light's share is its colour times the cosine of the angle.
  const char* quads =
      "draw_clear(c_black); draw_set_color(c_white);"
      "d3d_primitive_begin(pr_trianglestrip); d3d_vertex_normal(0, 0, 0, 0, 0, -1);"
      "d3d_vertex_normal(20, 0, 0, 0, 0, -1); d3d_vertex_normal(0, 20, 0, 0, 0, -1);"
      "d3d_vertex_normal(20, 20, 0, 0, 0, -1); d3d_primitive_end();"
      "d3d_primitive_begin(pr_trianglestrip); d3d_vertex_normal(22, 0, 0, 1, 0, 0);"
      "d3d_vertex_normal(42, 0, 0, 1, 0, 0); d3d_vertex_normal(22, 20, 0, 1, 0, 0);"
      "d3d_vertex_normal(42, 20, 0, 1, 0, 0); d3d_primitive_end();"
      "d3d_primitive_begin(pr_trianglestrip); d3d_vertex_normal(44, 0, 0, 0.6, 0, -0.8);"
      "d3d_vertex_normal(64, 0, 0, 0.6, 0, -0.8); d3d_vertex_normal(44, 20, 0, 0.6, 0, -0.8);"
      "d3d_vertex_normal(64, 20, 0, 0.6, 0, -0.8); d3d_primitive_end()";
  Run("d3d_set_lighting(true); d3d_light_define_direction(0, 0, 0, 1, c_white);"
      "d3d_light_enable(0, true)");
  Run(quads);
  EXPECT_EQ(Grey(10, 10), 255);
  EXPECT_EQ(Grey(32, 10), 0);
  EXPECT_NEAR(Grey(54, 10), 204, 2);
  // A coloured light lights in its colour; without lighting the vertex colour shows.
  Run("d3d_light_define_direction(0, 0, 0, 1, make_color_rgb(255, 128, 0))");
  Run(quads);
  EXPECT_TRUE(NearColor(Pixel(10, 10), 0x0080FF, 2));
  Run("d3d_set_lighting(false)");
  Run(quads);
  EXPECT_EQ(Pixel(32, 10), 0xFFFFFF);
  // A point light 100 away with range 400 fades to 1 / (1 + 4 × 100 / 400) = a half.
  Run("d3d_set_lighting(true); d3d_light_enable(0, false);"
      "d3d_light_define_point(1, 32, 24, -100, 400, c_white); d3d_light_enable(1, true);"
      "draw_clear(c_black); d3d_draw_floor(30, 22, 0, 34, 26, 0, -1, 1, 1)");
  // The floor faces +z, away from the light: unlit.
  EXPECT_EQ(Grey(32, 24), 0);
  Run("draw_clear(c_black); d3d_primitive_begin(pr_trianglestrip);"
      "d3d_vertex_normal(30, 22, 0, 0, 0, -1); d3d_vertex_normal(34, 22, 0, 0, 0, -1);"
      "d3d_vertex_normal(30, 26, 0, 0, 0, -1); d3d_vertex_normal(34, 26, 0, 0, 0, -1);"
      "d3d_primitive_end()");
  EXPECT_NEAR(Grey(32, 24), 128, 2);
  // Beyond its range a point light gives nothing.
  Run("d3d_light_define_point(1, 32, 24, -100, 50, c_white); draw_clear(c_black);"
      "d3d_primitive_begin(pr_trianglestrip);"
      "d3d_vertex_normal(30, 22, 0, 0, 0, -1); d3d_vertex_normal(34, 22, 0, 0, 0, -1);"
      "d3d_vertex_normal(30, 26, 0, 0, 0, -1); d3d_vertex_normal(34, 26, 0, 0, 0, -1);"
      "d3d_primitive_end()");
  EXPECT_EQ(Grey(32, 24), 0);
}

TEST_F(ThreeD, TransformsMoveShapesInTheirOrderAndTheStackRestoresThem) {
  Start();
  Run("draw_set_color(c_red); d3d_transform_stack_push(); d3d_transform_set_translation(32, 0, 0);"
      "d3d_draw_floor(0, 0, 0, 16, 16, 0, -1, 1, 1); d3d_transform_stack_pop();"
      "draw_set_color(c_blue); d3d_draw_floor(0, 32, 0, 16, 48, 0, -1, 1, 1)");
  EXPECT_EQ(Pixel(40, 8), 0x0000FF);
  EXPECT_EQ(Pixel(8, 8), 0);
  EXPECT_EQ(Pixel(8, 40), 0xFF0000);
  // Turned a quarter (counter-clockwise on the screen), then moved: (0..10, 0..4) lands on
  // (32..36, 14..24).
  Run("draw_clear(c_black); draw_set_color(c_white); d3d_transform_set_rotation_z(90);"
      "d3d_transform_add_translation(32, 24, 0); d3d_draw_floor(0, 0, 0, 10, 4, 0, -1, 1, 1);"
      "d3d_transform_set_identity()");
  EXPECT_EQ(Pixel(34, 18), 0xFFFFFF);
  EXPECT_EQ(Pixel(38, 26), 0);
}

TEST_F(ThreeD, ModelsDrawAtTheirOffsetInOneCallWithTheCurrentColour) {
  Start();
  Run("m = d3d_model_create(); d3d_model_primitive_begin(m, pr_trianglefan);"
      "d3d_model_vertex(m, 0, 0, 0); d3d_model_vertex(m, 8, 0, 0); d3d_model_vertex(m, 8, 8, 0);"
      "d3d_model_vertex(m, 0, 8, 0); d3d_model_primitive_end(m);"
      "d3d_model_block(m, 20, 0, 0, 28, 8, 8, 1, 1); draw_set_color(c_red)");
  IDevice* device = graphics_.device.device();
  device->flush();
  const uint64_t before = device->draw_calls();
  Run("d3d_model_draw(m, 10, 20, 0, -1)");
  EXPECT_EQ(device->draw_calls() - before, 1u);
  EXPECT_EQ(Pixel(14, 24), 0x0000FF);
  EXPECT_EQ(Pixel(34, 24), 0x0000FF);
  EXPECT_EQ(Pixel(4, 24), 0);
  // The drawing colour of the moment colours vertices without their own; new records show.
  Run("draw_set_color(c_blue); d3d_model_vertex_color(m, 0, 0, 0, c_red, 1);"
      "d3d_model_floor(m, 40, 0, 0, 48, 8, 0, 1, 1); d3d_model_draw(m, 10, 20, 0, -1)");
  EXPECT_EQ(Pixel(14, 24), 0xFF0000);
  EXPECT_EQ(Pixel(54, 24), 0xFF0000);
  // A cleared model draws nothing.
  Run("draw_clear(c_black); d3d_model_clear(m); d3d_model_draw(m, 10, 20, 0, -1)");
  EXPECT_EQ(Pixel(14, 24), 0);
}

}  // namespace
}  // namespace bk
