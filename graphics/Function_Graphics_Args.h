// What the drawing function families share besides the argument accessors of
// script/Function_Args.h: the family's drawing state, texts to draw, and the device and
// texture table to draw with.
#pragma once

#include <string>

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Text.h"
#include "script/Function_Args.h"
#include "script/Script_State.h"
#include "script/Variable_Class.h"

namespace bk::drawing_args {

// The drawing families read their arguments with the common accessors.
using namespace args;

inline RDrawState& State(const RFunctionCall& c) {
  return *static_cast<RDrawState*>(c.data);
}
// A string as it is, a real as text (whole numbers without decimals, else two).
inline std::string Text(const RFunctionCall& c, int i) {
  return c.args[i].IsString() ? c.args[i].ToStdString() : text_from_real(c.args[i].Real());
}
inline CGraphics* Graphics(const RFunctionCall& c) {
  return State(c).Graphics();
}
// The device to draw on, or null without a display.
inline CGraphicsDevice* Device(RDrawState& state) {
  CGraphics* g = state.Graphics();
  return g && g->device.ready() ? &g->device : nullptr;
}
inline CGraphicsDevice* Device(const RFunctionCall& c) {
  return Device(State(c));
}
// The texture table to draw images with, or null without a display.
inline CTextureTable* Textures(RDrawState& state) {
  CGraphics* g = state.Graphics();
  return g && g->device.ready() ? g->textures.get() : nullptr;
}
inline CTextureTable* Textures(const RFunctionCall& c) {
  return Textures(State(c));
}

}  // namespace bk::drawing_args
