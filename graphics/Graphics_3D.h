// The 3-D drawing state that the device does not mirror: the stack of stored world
// transforms, the immediate primitive being built, and the ready-made shapes (block,
// cylinder, cone, ellipsoid, wall, floor) as primitives with normals and texture
// coordinates. Shapes are handed to a sink, so the same geometry is drawn at once or kept in
// a model's vertex buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/Platform_Device.h"

namespace bk {

class CGraphicsDevice;

// Stored world matrices, at most kTransformStackSize of them. Every operation says whether
// it could be done; overflow and underflow change nothing.
constexpr size_t kTransformStackSize = 1001;
class CTransformStack {
 public:
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  bool push(const RMatrix& m);
  bool pop(RMatrix& out);
  bool top(RMatrix& out) const;
  bool discard();

 private:
  std::vector<RMatrix> entries_;
};

// The immediate primitive: kind 1..6 as PrimitiveKind (anything else draws nothing), the
// texture id (-1 none) and at most kMaxPrimitiveVertices vertices; further ones are dropped.
constexpr size_t kMaxPrimitiveVertices = 32001;
struct R3DPrimitive {
  int kind = 0;
  int texture = -1;
  std::vector<RVertexNormal> vertices;
  void begin(int new_kind, int new_texture);
  void add(const RVertexNormal& v);
};

// Receives the primitives a shape is made of.
using RShapeSink = std::function<void(PrimitiveKind, std::span<const RVertexNormal>)>;

// The corners, texture repeats and vertex colour (0xAARRGGBB) of a shape.
struct RShape {
  double x1, y1, z1, x2, y2, z2;
  double hrepeat, vrepeat;
  uint32_t color;
};

// Faces turn clockwise when seen from outside in the left-handed world of the 3-D cameras,
// so that culling (which drops faces turning counter-clockwise on the screen) keeps them.
// The block: six four-vertex strips with axis-aligned normals.
void shape_block(const RShape& s, const RShapeSink& sink);
// Round shapes around the vertical axis of the box; steps is clamped to 3..128. A closed
// cylinder has both caps, a closed cone its base.
void shape_cylinder(const RShape& s, bool closed, int steps, const RShapeSink& sink);
void shape_cone(const RShape& s, bool closed, int steps, const RShapeSink& sink);
void shape_ellipsoid(const RShape& s, int steps, const RShapeSink& sink);
// A vertical quad from (x1, y1, z1) at the bottom to (x2, y2, z2) at the top.
void shape_wall(const RShape& s, const RShapeSink& sink);
// A horizontal quad facing up (+z); z runs from z1 at y1 to z2 at y2.
void shape_floor(const RShape& s, const RShapeSink& sink);

// The steps of round shapes: 3..128.
int shape_steps(int steps);

}  // namespace bk
