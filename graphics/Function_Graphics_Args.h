// Argument helpers shared by the drawing function families: the family's drawing state,
// integers rounded to nearest (halves to even), booleans true at 0.5 and above, texts, and
// the device to draw on.
#pragma once

#include <string>

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Text.h"
#include "script/Script_State.h"
#include "script/Variable_Class.h"

namespace bk::drawing_args {

inline RDrawState& State(const RFunctionCall& c) { return *static_cast<RDrawState*>(c.data); }
inline int Int(const RFunctionCall& c, int i) { return RoundInt32(c.args[i].Real()); }
inline double Real(const RFunctionCall& c, int i) { return c.args[i].Real(); }
inline bool Bool(const RFunctionCall& c, int i) { return c.args[i].Real() >= 0.5; }
// A string as it is, a real as text (whole numbers without decimals, else two).
inline std::string Text(const RFunctionCall& c, int i) {
  return c.args[i].IsString() ? c.args[i].ToStdString() : text_from_real(c.args[i].Real());
}
inline CGraphics* Graphics(const RFunctionCall& c) { return State(c).Graphics(); }
// The device to draw on, or null without a display.
inline CGraphicsDevice* Device(const RFunctionCall& c) {
  CGraphics* g = Graphics(c);
  return g && g->device.ready() ? &g->device : nullptr;
}
// The texture table to draw images with, or null without a display.
inline CTextureTable* Textures(const RFunctionCall& c) {
  CGraphics* g = Graphics(c);
  return g && g->device.ready() ? g->textures.get() : nullptr;
}

}  // namespace bk::drawing_args
