// The 3-D functions of the language (names beginning d3d_): the mode, the render states of
// 3-D drawing, cameras, world transforms and their stack, lights, immediate primitives, the
// shapes and models.
#pragma once

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_3D_Model.h"

namespace bk {

class ScriptState;
struct RDrawState;

// The 3-D state of one run that the drawing device does not keep.
struct R3DState {
  // 3-D mode while there is no display to keep it.
  bool mode_without_display = false;
  CTransformStack stack;
  R3DPrimitive primitive;
  CModelTable models;
};

// The text shown when 3-D mode cannot be entered.
constexpr const char* kFailed3DMessage = "Failed to use 3D mode.";

void Register3DFunctions(ScriptState& state, RDrawState& draw);

}  // namespace bk
