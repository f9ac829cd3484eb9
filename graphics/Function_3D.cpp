// The 3-D functions of the language.
#include "graphics/Function_3D.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "graphics/Function_Graphics.h"
#include "graphics/Function_Graphics_Args.h"
#include "graphics/Graphics_Matrix.h"
#include "platform/Platform_Dialogs.h"
#include "platform/Platform_Files.h"
#include "script/Code_Function.h"

namespace bk {

namespace {

using namespace drawing_args;

// The 3-D part of the draw state, which is the family data of these functions.
R3DState& S3(const RFunctionCall& c) {
  return *State(c).threed;
}
// The drawing device when there is one (its states exist even before it is ready).
CGraphicsDevice* StateDevice(const RFunctionCall& c) {
  // No graphics means no device, and the setters below then do nothing.
  CGraphics* g = Graphics(c);
  return g ? &g->device : nullptr;
}
uint32_t DrawColor(const RFunctionCall& c) {
  const RDrawState& s = State(c);
  // Alpha is clamped to 0..1 before packing, so an alpha of 1.5 draws opaque.
  return color_to_argb(s.color, std::clamp(s.alpha, 0.0, 1.0));
}
uint32_t ArgColor(const RFunctionCall& c, int color, int alpha) {
  // Same packing as DrawColor, but from the two arguments at color and alpha.
  return color_to_argb(Int(c, color), std::clamp(Real(c, alpha), 0.0, 1.0));
}
// The device texture of a texture id; 0 (none) for -1 or an id that is not a texture.
int DeviceTexture(const RFunctionCall& c, int id) {
  CTextureTable* t = Textures(c);
  // A negative id means no texture. device_handle decides for any other id.
  return t && id >= 0 ? t->device_handle(id) : 0;
}
void Result(RValue& r, bool ok) {
  // Script booleans are the reals 1 and 0.
  r.SetReal(ok ? 1 : 0);
}

// ---------------------------------------------------------------- mode and states

// Enters or leaves 3-D mode: the depth test follows the mode, the default camera turns to
// perspective (or back), and the device is reset, which frees every surface.
bool SetMode(const RFunctionCall& c, bool on) {
  CGraphicsDevice* d = StateDevice(c);
  R3DState& s3 = S3(c);
  // Without a device the mode is kept in the 3-D state, so d3d_start and d3d_end still agree with
  // each other.
  const bool current = d ? d->states().mode_3d : s3.mode_without_display;
  // Asking for the mode already in place succeeds without a reset, so repeated d3d_start calls do
  // not free surfaces.
  if (current == on) return true;
  if (!d) {
    s3.mode_without_display = on;
    return true;
  }
  // The mode, the perspective projection and the hidden-surface setting always switch together.
  auto apply = [d](bool mode) {
    d->set_mode_3d(mode);
    d->set_use_projection_3d(mode);
    d->set_hidden(mode);
  };
  apply(on);
  // Only a ready device is reset. A device that is not ready just keeps the new states.
  if (d->ready() && !d->reset_device()) {
    // When the reset fails, the message is shown, the states go back to 2-D and the device is
    // reset again. The result of that second reset is not checked, and the call reports failure.
    platform::ShowMessageBox("", kFailed3DMessage);
    apply(false);
    d->reset_device();
    return false;
  }
  // The camera of the view being drawn follows the mode at once.
  const CGraphicsDevice::RViewArea v = d->view_area();
  // A zero-sized view area leaves the projection alone.
  if (v.w != 0 && v.h != 0) d->set_view_projection(v.x, v.y, v.w, v.h, v.angle);
  return true;
}

void F_d3d_start(const RFunctionCall& c, RValue& r) {
  // Gives 1 when the mode is in place, 0 when the reset failed.
  Result(r, SetMode(c, true));
}
void F_d3d_end(const RFunctionCall& c, RValue& r) {
  Result(r, SetMode(c, false));
}
void F_d3d_set_perspective(const RFunctionCall& c, RValue&) {
  // These setters only change device states. Unlike the mode, nothing is remembered when there is
  // no device.
  if (auto* d = StateDevice(c)) d->set_use_projection_3d(Bool(c, 0));
}
void F_d3d_set_hidden(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) d->set_hidden(Bool(c, 0));
}
void F_d3d_set_depth(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) d->set_depth(Real(c, 0));
}
void F_d3d_set_lighting(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) d->set_lighting(Bool(c, 0));
}
void F_d3d_set_shading(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) d->set_shading(Bool(c, 0));
}
void F_d3d_set_fog(const RFunctionCall& c, RValue&) {
  // Argument 0 switches fog on or off, 1 is its colour and 2 and 3 are passed as two reals.
  if (auto* d = StateDevice(c)) d->set_fog(Bool(c, 0), Int(c, 1), Real(c, 2), Real(c, 3));
}
void F_d3d_set_culling(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) d->set_culling(Bool(c, 0));
}

// ---------------------------------------------------------------- primitives

void Begin(const RFunctionCall& c, int kind, int texture) {
  // Records the kind and the texture id, -1 meaning none, for the vertices that follow.
  S3(c).primitive.begin(kind, texture);
}
void F_d3d_primitive_begin(const RFunctionCall& c, RValue&) {
  Begin(c, Int(c, 0), -1);
}
void F_d3d_primitive_begin_texture(const RFunctionCall& c, RValue&) {
  Begin(c, Int(c, 0), Int(c, 1));
}
// normal, tex and color are the argument indices where each optional part starts, -1 when the call
// has no such part. The position is always arguments 0 to 2.
void Add(const RFunctionCall& c, int normal, int tex, int color) {
  // Parts the call does not give stay 0.
  RVertexNormal v{Float(c, 0), Float(c, 1), Float(c, 2), 0, 0, 0, 0, 0, 0};
  if (normal >= 0) {
    v.nx = Float(c, normal);
    v.ny = Float(c, normal + 1);
    v.nz = Float(c, normal + 2);
  }
  if (tex >= 0) {
    v.u = Float(c, tex);
    v.v = Float(c, tex + 1);
  }
  // A vertex without its own colour takes the current draw colour and alpha.
  v.color = color >= 0 ? ArgColor(c, color, color + 1) : DrawColor(c);
  S3(c).primitive.add(v);
}
void F_d3d_vertex(const RFunctionCall& c, RValue&) {
  Add(c, -1, -1, -1);
}
void F_d3d_vertex_color(const RFunctionCall& c, RValue&) {
  // d3d_vertex_color(x, y, z, col, alpha) reads the colour at 3 and the alpha at 4.
  Add(c, -1, -1, 3);
}
void F_d3d_vertex_texture(const RFunctionCall& c, RValue&) {
  Add(c, -1, 3, -1);
}
void F_d3d_vertex_texture_color(const RFunctionCall& c, RValue&) {
  Add(c, -1, 3, 5);
}
void F_d3d_vertex_normal(const RFunctionCall& c, RValue&) {
  Add(c, 3, -1, -1);
}
void F_d3d_vertex_normal_color(const RFunctionCall& c, RValue&) {
  // The normal takes arguments 3 to 5, so the colour starts at 6.
  Add(c, 3, -1, 6);
}
void F_d3d_vertex_normal_texture(const RFunctionCall& c, RValue&) {
  Add(c, 3, 6, -1);
}
void F_d3d_vertex_normal_texture_color(const RFunctionCall& c, RValue&) {
  // Normal 3 to 5, texture 6 and 7, colour 8 and alpha 9: ten arguments in all.
  Add(c, 3, 6, 8);
}
// Draws the collected vertices in one call; a kind outside 1..6 draws nothing.
void F_d3d_primitive_end(const RFunctionCall& c, RValue&) {
  R3DPrimitive& p = S3(c).primitive;
  CGraphicsDevice* d = Device(c);
  // The collected vertices are not cleared here.
  if (!d || p.kind < 1 || p.kind > 6 || p.vertices.empty()) return;
  // The texture id given at begin is turned into a device handle only now, at draw time.
  d->device()->draw(PrimitiveKind(p.kind), DeviceTexture(c, p.texture), TextureAddress::FromStates,
                    std::span<const RVertexNormal>(p.vertices));
}

// ---------------------------------------------------------------- shapes

// The shape of arguments 0..5 (corners) with the texture repeats at `repeat`.
RShape ShapeArgs(const RFunctionCall& c, int repeat) {
  // Arguments 0 to 5 are the two corners, repeat and repeat+1 the two texture repeats, and the
  // colour is the current draw colour.
  return {Real(c, 0), Real(c, 1),      Real(c, 2),          Real(c, 3),  Real(c, 4),
          Real(c, 5), Real(c, repeat), Real(c, repeat + 1), DrawColor(c)};
}
RShapeSink DeviceSink(CGraphicsDevice& d, int texture) {
  // The sink holds the device by reference, so it is valid only while that device lives. Here each
  // sink is used within one call.
  return [&d, texture](PrimitiveKind kind, std::span<const RVertexNormal> v) {
    d.device()->draw(kind, texture, TextureAddress::FromStates, v);
  };
}
void F_d3d_draw_block(const RFunctionCall& c, RValue&) {
  // Argument 6 is the texture id and arguments 7 and 8 are the repeats.
  if (auto* d = Device(c))
    shape_block(ShapeArgs(c, 7), DeviceSink(*d, DeviceTexture(c, Int(c, 6))));
}
void F_d3d_draw_cylinder(const RFunctionCall& c, RValue&) {
  // Argument 9 is read as a boolean and argument 10 as an integer, and both go to the shape.
  if (auto* d = Device(c))
    shape_cylinder(ShapeArgs(c, 7), Bool(c, 9), Int(c, 10),
                   DeviceSink(*d, DeviceTexture(c, Int(c, 6))));
}
void F_d3d_draw_cone(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    shape_cone(ShapeArgs(c, 7), Bool(c, 9), Int(c, 10),
               DeviceSink(*d, DeviceTexture(c, Int(c, 6))));
}
void F_d3d_draw_ellipsoid(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    shape_ellipsoid(ShapeArgs(c, 7), Int(c, 9), DeviceSink(*d, DeviceTexture(c, Int(c, 6))));
}
void F_d3d_draw_wall(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c)) shape_wall(ShapeArgs(c, 7), DeviceSink(*d, DeviceTexture(c, Int(c, 6))));
}
void F_d3d_draw_floor(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    shape_floor(ShapeArgs(c, 7), DeviceSink(*d, DeviceTexture(c, Int(c, 6))));
}

// ---------------------------------------------------------------- cameras

RMatrix LookAt(const RFunctionCall& c) {
  // Eye from arguments 0 to 2, target from 3 to 5 and up vector from 6 to 8, in a left-handed
  // system.
  return matrix_look_at_lh({Real(c, 0), Real(c, 1), Real(c, 2)},
                           {Real(c, 3), Real(c, 4), Real(c, 5)},
                           {Real(c, 6), Real(c, 7), Real(c, 8)});
}
void F_d3d_set_projection(const RFunctionCall& c, RValue&) {
  // Only the view is replaced. The world and projection transforms are kept.
  if (auto* d = StateDevice(c)) d->set_transforms(d->world(), LookAt(c), d->projection());
}
void F_d3d_set_projection_ext(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c))
    d->set_transforms(d->world(), LookAt(c),
                      matrix_perspective_fov_lh(Real(c, 9) * std::numbers::pi / 180, Real(c, 10),
                                                Real(c, 11), Real(c, 12)));
}
void F_d3d_set_projection_ortho(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) {
    RMatrix view, projection;
    // The five arguments build a 2-D view and projection that replace both. The world transform is
    // kept.
    view_projection_2d(Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), view,
                       projection);
    d->set_transforms(d->world(), view, projection);
  }
}
void F_d3d_set_projection_perspective(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) {
    RMatrix view, projection;
    view_projection_perspective(Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), view,
                                projection);
    d->set_transforms(d->world(), view, projection);
  }
}

// ---------------------------------------------------------------- world transforms

// Rotations turn by the angle negated, in radians.
double Turn(const RFunctionCall& c, int i) {
  // Example: 90 degrees becomes -pi/2.
  return -Real(c, i) * std::numbers::pi / 180;
}
void SetWorld(const RFunctionCall& c, const RMatrix& m) {
  if (auto* d = StateDevice(c)) d->set_world(m);
}
// The new transformation applies after those already in place.
void AddWorld(const RFunctionCall& c, const RMatrix& m) {
  // Because the new matrix comes after, translating and then rotating turns the shape about the
  // origin, not about the moved point.
  if (auto* d = StateDevice(c)) d->set_world(matrix_multiply(d->world(), m));
}
RMatrix Translation(const RFunctionCall& c) {
  return matrix_translation(Real(c, 0), Real(c, 1), Real(c, 2));
}
RMatrix Scaling(const RFunctionCall& c) {
  return matrix_scaling(Real(c, 0), Real(c, 1), Real(c, 2));
}
RMatrix AxisRotation(const RFunctionCall& c) {
  // The axis comes from arguments 0 to 2 and the angle from argument 3.
  return matrix_rotation_axis({Real(c, 0), Real(c, 1), Real(c, 2)}, Turn(c, 3));
}

// Makes a set and an add function from one matrix expression. The expression is evaluated inside
// each function, where c is in scope.
#define BK_TRANSFORM(name, matrix)                                   \
  void F_d3d_transform_set_##name(const RFunctionCall& c, RValue&) { \
    SetWorld(c, matrix);                                             \
  }                                                                  \
  void F_d3d_transform_add_##name(const RFunctionCall& c, RValue&) { \
    AddWorld(c, matrix);                                             \
  }
BK_TRANSFORM(translation, Translation(c))
BK_TRANSFORM(scaling, Scaling(c))
BK_TRANSFORM(rotation_x, matrix_rotation_x(Turn(c, 0)))
BK_TRANSFORM(rotation_y, matrix_rotation_y(Turn(c, 0)))
BK_TRANSFORM(rotation_z, matrix_rotation_z(Turn(c, 0)))
BK_TRANSFORM(rotation_axis, AxisRotation(c))
#undef BK_TRANSFORM

void F_d3d_transform_set_identity(const RFunctionCall& c, RValue&) {
  // Resets the world so that earlier set and add calls no longer apply.
  SetWorld(c, RMatrix::identity());
}
RMatrix World(const RFunctionCall& c) {
  auto* d = StateDevice(c);
  // Without a device, a push stores the identity.
  return d ? d->world() : RMatrix::identity();
}
void F_d3d_transform_stack_clear(const RFunctionCall& c, RValue& r) {
  S3(c).stack.clear();
  // Clearing always reports 1.
  Result(r, true);
}
void F_d3d_transform_stack_empty(const RFunctionCall& c, RValue& r) {
  Result(r, S3(c).stack.empty());
}
void F_d3d_transform_stack_push(const RFunctionCall& c, RValue& r) {
  // The stack's own answer becomes the result, so a push it refuses gives 0.
  Result(r, S3(c).stack.push(World(c)));
}
void F_d3d_transform_stack_pop(const RFunctionCall& c, RValue& r) {
  RMatrix m;
  // A pop from an empty stack gives 0 and leaves the world unchanged.
  const bool ok = S3(c).stack.pop(m);
  if (ok) SetWorld(c, m);
  Result(r, ok);
}
void F_d3d_transform_stack_top(const RFunctionCall& c, RValue& r) {
  RMatrix m;
  // Sets the world like pop but keeps the entry. Discard, below, drops the entry without touching
  // the world.
  const bool ok = S3(c).stack.top(m);
  if (ok) SetWorld(c, m);
  Result(r, ok);
}
void F_d3d_transform_stack_discard(const RFunctionCall& c, RValue& r) {
  Result(r, S3(c).stack.discard());
}

// ---------------------------------------------------------------- lights

RDeviceLight LightColor(const RFunctionCall& c, int i) {
  // The colour's low byte is red, the next green and the third blue. The colour 255 gives red 1
  // with green and blue 0.
  const uint32_t col = uint32_t(Int(c, i));
  RDeviceLight l;
  l.r = float(col & 0xFF) / 255.0f;
  l.g = float((col >> 8) & 0xFF) / 255.0f;
  l.b = float((col >> 16) & 0xFF) / 255.0f;
  return l;
}
void F_d3d_light_define_direction(const RFunctionCall& c, RValue&) {
  RDeviceLight l = LightColor(c, 4);
  l.x = Float(c, 1);
  l.y = Float(c, 2);
  l.z = Float(c, 3);
  // The light is built even without a device. It is only handed on when a device exists.
  if (auto* d = StateDevice(c)) d->define_light(Int(c, 0), l);
}
void F_d3d_light_define_point(const RFunctionCall& c, RValue&) {
  RDeviceLight l = LightColor(c, 5);
  l.point = true;
  l.x = Float(c, 1);
  l.y = Float(c, 2);
  l.z = Float(c, 3);
  l.range = Float(c, 4);
  l.attenuation0 = 1;
  // The attenuation is a constant 1 plus 4/range per unit of distance. With range 200 the linear
  // term is 0.02, so light at distance 200 is divided by 1+4 = 5. A range of 0 or less gives a
  // linear term of 0 and no division.
  l.attenuation1 = l.range > 0 ? 4 / l.range : 0;
  if (auto* d = StateDevice(c)) d->define_light(Int(c, 0), l);
}
void F_d3d_light_enable(const RFunctionCall& c, RValue&) {
  if (auto* d = StateDevice(c)) d->enable_light(Int(c, 0), Bool(c, 1));
}

// ---------------------------------------------------------------- models

C3DModel* Model(const RFunctionCall& c) {
  // Callers treat null as no model and do nothing.
  return S3(c).models.get(Int(c, 0));
}
IDevice* RawDevice(const RFunctionCall& c) {
  auto* d = StateDevice(c);
  return d ? d->device() : nullptr;
}
void F_d3d_model_create(const RFunctionCall& c, RValue& r) {
  r.SetReal(S3(c).models.create());
}
void F_d3d_model_destroy(const RFunctionCall& c, RValue&) {
  // The raw device is passed along, or null when there is none.
  S3(c).models.destroy(Int(c, 0), RawDevice(c));
}
void F_d3d_model_clear(const RFunctionCall& c, RValue&) {
  if (C3DModel* m = Model(c)) m->clear();
}
void F_d3d_model_load(const RFunctionCall& c, RValue& r) {
  C3DModel* m = Model(c);
  // The result is preset to 0 so that every early return reports failure.
  r.SetReal(0);
  if (!m) return;
  // The model is cleared before the file is opened, so any load that fails leaves it empty.
  m->clear();
  const auto path = platform::GameFilePath(String(c, 1));
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return;
  // The whole file is read as one text.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<RModelRecord> records;
  if (!parse_model_file(text, records)) return;
  m->set_records(std::move(records));
  r.SetReal(1);
}
void F_d3d_model_save(const RFunctionCall& c, RValue& r) {
  C3DModel* m = Model(c);
  r.SetReal(0);
  if (!m) return;
  const auto path = platform::GameFilePath(String(c, 1));
  if (!path) return;
  // An existing file is truncated and replaced.
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  const std::string text = model_file_text(m->records());
  out.write(text.data(), std::streamsize(text.size()));
  out.close();
  // Testing after close catches a file that never opened as well as failed writes and flushes.
  if (out) r.SetReal(1);
}
void F_d3d_model_draw(const RFunctionCall& c, RValue&) {
  C3DModel* m = Model(c);
  CGraphicsDevice* d = Device(c);
  if (m && d)
    m->draw(*d, Real(c, 1), Real(c, 2), Real(c, 3), DeviceTexture(c, Int(c, 4)), DrawColor(c));
}

// Appends a record of `kind` with the arguments after the model index as its values.
template <int32_t kind>
void F_AddRecord(const RFunctionCall& c, RValue&) {
  C3DModel* m = Model(c);
  if (!m) return;
  std::array<double, 10> v{};
  // Takes up to ten values after the model index. Missing ones stay 0 and any past ten are
  // ignored; for example, d3d_model_vertex(m, x, y, z) fills v[0] to v[2].
  for (int i = 1; i < c.argc && i <= 10; ++i) v[size_t(i - 1)] = Real(c, i);
  m->add(kind, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
}

// For the model record rows, each count includes the model index.
constexpr RFunctionRow k3DRows[] = {
    {"d3d_start", 0, F_d3d_start},
    {"d3d_end", 0, F_d3d_end},
    {"d3d_set_perspective", 1, F_d3d_set_perspective},
    {"d3d_set_hidden", 1, F_d3d_set_hidden},
    {"d3d_set_depth", 1, F_d3d_set_depth},
    {"d3d_set_lighting", 1, F_d3d_set_lighting},
    {"d3d_set_shading", 1, F_d3d_set_shading},
    {"d3d_set_fog", 4, F_d3d_set_fog},
    {"d3d_set_culling", 1, F_d3d_set_culling},
    {"d3d_primitive_begin", 1, F_d3d_primitive_begin},
    {"d3d_primitive_begin_texture", 2, F_d3d_primitive_begin_texture},
    {"d3d_primitive_end", 0, F_d3d_primitive_end},
    {"d3d_vertex", 3, F_d3d_vertex},
    {"d3d_vertex_color", 5, F_d3d_vertex_color},
    {"d3d_vertex_texture", 5, F_d3d_vertex_texture},
    {"d3d_vertex_texture_color", 7, F_d3d_vertex_texture_color},
    {"d3d_vertex_normal", 6, F_d3d_vertex_normal},
    {"d3d_vertex_normal_color", 8, F_d3d_vertex_normal_color},
    {"d3d_vertex_normal_texture", 8, F_d3d_vertex_normal_texture},
    {"d3d_vertex_normal_texture_color", 10, F_d3d_vertex_normal_texture_color},
    {"d3d_draw_block", 9, F_d3d_draw_block},
    {"d3d_draw_cylinder", 11, F_d3d_draw_cylinder},
    {"d3d_draw_cone", 11, F_d3d_draw_cone},
    {"d3d_draw_ellipsoid", 10, F_d3d_draw_ellipsoid},
    {"d3d_draw_wall", 9, F_d3d_draw_wall},
    {"d3d_draw_floor", 9, F_d3d_draw_floor},
    {"d3d_set_projection", 9, F_d3d_set_projection},
    {"d3d_set_projection_ext", 13, F_d3d_set_projection_ext},
    {"d3d_set_projection_ortho", 5, F_d3d_set_projection_ortho},
    {"d3d_set_projection_perspective", 5, F_d3d_set_projection_perspective},
    {"d3d_transform_set_identity", 0, F_d3d_transform_set_identity},
    {"d3d_transform_set_translation", 3, F_d3d_transform_set_translation},
    {"d3d_transform_set_scaling", 3, F_d3d_transform_set_scaling},
    {"d3d_transform_set_rotation_x", 1, F_d3d_transform_set_rotation_x},
    {"d3d_transform_set_rotation_y", 1, F_d3d_transform_set_rotation_y},
    {"d3d_transform_set_rotation_z", 1, F_d3d_transform_set_rotation_z},
    {"d3d_transform_set_rotation_axis", 4, F_d3d_transform_set_rotation_axis},
    {"d3d_transform_add_translation", 3, F_d3d_transform_add_translation},
    {"d3d_transform_add_scaling", 3, F_d3d_transform_add_scaling},
    {"d3d_transform_add_rotation_x", 1, F_d3d_transform_add_rotation_x},
    {"d3d_transform_add_rotation_y", 1, F_d3d_transform_add_rotation_y},
    {"d3d_transform_add_rotation_z", 1, F_d3d_transform_add_rotation_z},
    {"d3d_transform_add_rotation_axis", 4, F_d3d_transform_add_rotation_axis},
    {"d3d_transform_stack_clear", 0, F_d3d_transform_stack_clear},
    {"d3d_transform_stack_empty", 0, F_d3d_transform_stack_empty},
    {"d3d_transform_stack_push", 0, F_d3d_transform_stack_push},
    {"d3d_transform_stack_pop", 0, F_d3d_transform_stack_pop},
    {"d3d_transform_stack_top", 0, F_d3d_transform_stack_top},
    {"d3d_transform_stack_discard", 0, F_d3d_transform_stack_discard},
    {"d3d_light_define_direction", 5, F_d3d_light_define_direction},
    {"d3d_light_define_point", 6, F_d3d_light_define_point},
    {"d3d_light_enable", 2, F_d3d_light_enable},
    {"d3d_model_create", 0, F_d3d_model_create},
    {"d3d_model_destroy", 1, F_d3d_model_destroy},
    {"d3d_model_clear", 1, F_d3d_model_clear},
    {"d3d_model_load", 2, F_d3d_model_load},
    {"d3d_model_save", 2, F_d3d_model_save},
    {"d3d_model_draw", 5, F_d3d_model_draw},
    {"d3d_model_primitive_begin", 2, F_AddRecord<kModelBegin>},
    {"d3d_model_primitive_end", 1, F_AddRecord<kModelEnd>},
    {"d3d_model_vertex", 4, F_AddRecord<kModelVertex>},
    {"d3d_model_vertex_color", 6, F_AddRecord<kModelVertexColor>},
    {"d3d_model_vertex_texture", 6, F_AddRecord<kModelVertexTexture>},
    {"d3d_model_vertex_texture_color", 8, F_AddRecord<kModelVertexTextureColor>},
    {"d3d_model_vertex_normal", 7, F_AddRecord<kModelVertexNormal>},
    {"d3d_model_vertex_normal_color", 9, F_AddRecord<kModelVertexNormalColor>},
    {"d3d_model_vertex_normal_texture", 9, F_AddRecord<kModelVertexNormalTexture>},
    {"d3d_model_vertex_normal_texture_color", 11, F_AddRecord<kModelVertexNormalTextureColor>},
    {"d3d_model_block", 9, F_AddRecord<kModelBlock>},
    {"d3d_model_cylinder", 11, F_AddRecord<kModelCylinder>},
    {"d3d_model_cone", 11, F_AddRecord<kModelCone>},
    {"d3d_model_ellipsoid", 10, F_AddRecord<kModelEllipsoid>},
    {"d3d_model_wall", 9, F_AddRecord<kModelWall>},
    {"d3d_model_floor", 9, F_AddRecord<kModelFloor>},
};

}  // namespace

void Register3DFunctions(ScriptState& state, RDrawState& draw) {
  // The draw state becomes the family data that every function reads through State(c).
  RegisterFunctions(state, k3DRows, &draw);
}

}  // namespace bk
