// The drawing functions for blend modes, untextured primitives in the drawing colour or in
// colours of their own, health bars, and primitives built vertex by vertex.
#include <algorithm>
#include <cmath>

#include "graphics/Function_Graphics.h"
#include "graphics/Function_Graphics_Args.h"
#include "graphics/Graphics_Draw.h"
#include "resources/Resource_Tables.h"
#include "script/Code_Function.h"

namespace bk {

// A NaN amount counts as 0, and the amount is clamped to 0 to 100. The lower half blends mincol
// towards the halfway colour, and the upper half blends that halfway colour towards maxcol. For
// example, 25 gives merge_color(mincol, middle, 0.5), 75 gives merge_color(middle, maxcol, 0.5),
// and 150 is clamped to 100 and gives maxcol's end of the blend.
int healthbar_color(double amount, int mincol, int maxcol) {
  const double a = std::clamp(std::isnan(amount) ? 0.0 : amount, 0.0, 100.0);
  const int middle = merge_color(mincol, maxcol, 0.5);
  return a <= 50 ? merge_color(mincol, middle, a / 50) : merge_color(middle, maxcol, (a - 50) / 50);
}

namespace {

using namespace drawing_args;

// The functions without "_color" in their name take their colour, alpha and circle precision from
// the family's shared drawing state rather than from arguments.
int Color(const RFunctionCall& c) {
  return State(c).color;
}
double Alpha(const RFunctionCall& c) {
  return State(c).alpha;
}
// The circle precision becomes the number of sides for round shapes.
int Sides(const RFunctionCall& c) {
  return State(c).circle_precision;
}

// Blend modes go through Graphics() and do not check device.ready(); the drawing functions below
// use Device(), which does.
void F_draw_set_blend_mode(const RFunctionCall& c, RValue&) {
  if (CGraphics* g = Graphics(c)) g->device.set_blend_mode(Int(c, 0));
}
void F_draw_set_blend_mode_ext(const RFunctionCall& c, RValue&) {
  if (CGraphics* g = Graphics(c)) g->device.set_blend_mode_ext(Int(c, 0), Int(c, 1));
}

// Both ends of the line get the state's drawing colour.
void F_draw_line_width(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_line_width_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), Color(c),
                          Color(c), Alpha(c));
}
void F_draw_roundrect(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_roundrect_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Sides(c), Color(c),
                         Color(c), Bool(c, 4), Alpha(c));
}
void F_draw_arrow(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_arrow(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), Color(c), Alpha(c));
}
void F_draw_button(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_button(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Bool(c, 4), Color(c), Alpha(c));
}
// Argument 4, the amount, is used twice: once for the bar and once, clamped, to pick the fill
// colour between arguments 6 and 7.
void F_draw_healthbar(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_healthbar(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), Int(c, 5),
                   healthbar_color(Real(c, 4), Int(c, 6), Int(c, 7)), Int(c, 8), Bool(c, 9),
                   Bool(c, 10), Alpha(c));
}

// The colour comes from argument 2, but the alpha still comes from the drawing state.
void F_draw_point_color(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c)) draw_point(*d, Real(c, 0), Real(c, 1), Int(c, 2), Alpha(c));
}
void F_draw_line_color(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_line_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Int(c, 4), Int(c, 5),
                    Alpha(c));
}
void F_draw_line_width_color(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_line_width_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), Int(c, 5),
                          Int(c, 6), Alpha(c));
}
void F_draw_rectangle_color(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_rectangle_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Int(c, 4), Int(c, 5),
                         Int(c, 6), Int(c, 7), Bool(c, 8), Alpha(c));
}
void F_draw_roundrect_color(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_roundrect_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Sides(c), Int(c, 4),
                         Int(c, 5), Bool(c, 6), Alpha(c));
}
void F_draw_triangle_color(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_triangle_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Real(c, 4), Real(c, 5),
                        Int(c, 6), Int(c, 7), Int(c, 8), Bool(c, 9), Alpha(c));
}
// The centre and radius are turned into a bounding box. For example, x = 10, y = 20, r = 5 gives
// (5, 15, 15, 25).
void F_draw_circle_color(const RFunctionCall& c, RValue&) {
  const double x = Real(c, 0), y = Real(c, 1), r = Real(c, 2);
  if (auto* d = Device(c))
    draw_ellipse_color(*d, x - r, y - r, x + r, y + r, Sides(c), Int(c, 3), Int(c, 4), Bool(c, 5),
                       Alpha(c));
}
void F_draw_ellipse_color(const RFunctionCall& c, RValue&) {
  if (auto* d = Device(c))
    draw_ellipse_color(*d, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Sides(c), Int(c, 4),
                       Int(c, 5), Bool(c, 6), Alpha(c));
}

// ---- primitives built vertex by vertex

void Begin(const RFunctionCall& c, bool textured, int texture) {
  // Starting a primitive discards any vertices collected since an earlier begin that never reached
  // draw_primitive_end. The kind always comes from argument 0.
  RPrimitiveBuild& p = State(c).primitive;
  p.active = true;
  p.textured = textured;
  p.kind = Int(c, 0);
  p.texture = texture;
  p.vertices.clear();
}
// Vertices are ignored unless a begin is active. Alpha is clamped to 0..1 before it is packed with
// the colour. Positions and texture coordinates are stored as floats, and z stays 0 until the end
// call fills it in.
void AddVertex(const RFunctionCall& c, double x, double y, double u, double v, int color,
               double alpha) {
  RPrimitiveBuild& p = State(c).primitive;
  if (!p.active) return;
  p.vertices.push_back({float(x), float(y), 0, color_to_argb(color, std::clamp(alpha, 0.0, 1.0)),
                        float(u), float(v)});
}
// Begin with texture -1: an untextured primitive.
void F_draw_primitive_begin(const RFunctionCall& c, RValue&) {
  Begin(c, false, -1);
}
// The texture id comes from argument 1 and is checked only when the primitive is drawn.
void F_draw_primitive_begin_texture(const RFunctionCall& c, RValue&) {
  Begin(c, true, Int(c, 1));
}
// Vertices without their own colour get the state's colour and alpha, read at the time of each
// call.
void F_draw_vertex(const RFunctionCall& c, RValue&) {
  AddVertex(c, Real(c, 0), Real(c, 1), 0, 0, Color(c), Alpha(c));
}
void F_draw_vertex_color(const RFunctionCall& c, RValue&) {
  AddVertex(c, Real(c, 0), Real(c, 1), 0, 0, Int(c, 2), Real(c, 3));
}
void F_draw_vertex_texture(const RFunctionCall& c, RValue&) {
  AddVertex(c, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Color(c), Alpha(c));
}
void F_draw_vertex_texture_color(const RFunctionCall& c, RValue&) {
  AddVertex(c, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), Int(c, 4), Real(c, 5));
}
// Draws what was collected with the kind given at the start (pr_pointlist 1 to
// pr_trianglefan 6; any other kind draws nothing). A textured primitive whose texture does
// not exist draws nothing either.
void F_draw_primitive_end(const RFunctionCall& c, RValue&) {
  // The build is moved out and the state is reset before any check. So every end call clears the
  // primitive, even when one of the returns below draws nothing.
  RPrimitiveBuild p = std::move(State(c).primitive);
  State(c).primitive = RPrimitiveBuild{};
  CGraphicsDevice* d = Device(c);
  if (!d || !p.active || p.vertices.empty() || p.kind < 1 || p.kind > 6) return;
  int handle = 0;
  if (p.textured) {
    CTextureTable* t = Textures(c);
    // The texture id is turned into a device handle. A handle of 0 means the texture is missing or
    // there is no table, and nothing is drawn.
    handle = t ? t->device_handle(p.texture) : 0;
    if (!handle) return;
  }
  // Every vertex gets the device depth as it is when the primitive ends, not when each vertex was
  // added.
  const float z = float(d->depth());
  for (RVertex& v : p.vertices) v.z = z;
  d->device()->draw(PrimitiveKind(p.kind), handle, TextureAddress::FromStates, p.vertices);
}

// Each row's argument count matches the highest argument index its handler reads plus one. For
// example, draw_vertex_texture_color reads arguments 0 to 5 and is registered with 6.
constexpr RFunctionRow kPrimitiveRows[] = {
    {"draw_set_blend_mode", 1, F_draw_set_blend_mode},
    {"draw_set_blend_mode_ext", 2, F_draw_set_blend_mode_ext},
    {"draw_line_width", 5, F_draw_line_width},
    {"draw_roundrect", 5, F_draw_roundrect},
    {"draw_arrow", 5, F_draw_arrow},
    {"draw_button", 5, F_draw_button},
    {"draw_healthbar", 11, F_draw_healthbar},
    {"draw_point_color", 3, F_draw_point_color},
    {"draw_line_color", 6, F_draw_line_color},
    {"draw_line_width_color", 7, F_draw_line_width_color},
    {"draw_rectangle_color", 9, F_draw_rectangle_color},
    {"draw_roundrect_color", 7, F_draw_roundrect_color},
    {"draw_triangle_color", 10, F_draw_triangle_color},
    {"draw_circle_color", 6, F_draw_circle_color},
    {"draw_ellipse_color", 7, F_draw_ellipse_color},
    {"draw_primitive_begin", 1, F_draw_primitive_begin},
    {"draw_primitive_begin_texture", 2, F_draw_primitive_begin_texture},
    {"draw_primitive_end", 0, F_draw_primitive_end},
    {"draw_vertex", 2, F_draw_vertex},
    {"draw_vertex_color", 4, F_draw_vertex_color},
    {"draw_vertex_texture", 4, F_draw_vertex_texture},
    {"draw_vertex_texture_color", 6, F_draw_vertex_texture_color},
};

}  // namespace

// As with the image rows, draw is passed as each call's data and must outlive the use of these
// functions.
void RegisterGraphicsPrimitiveFunctions(ScriptState& state, RDrawState& draw) {
  RegisterFunctions(state, kPrimitiveRows, &draw);
}

}  // namespace bk
