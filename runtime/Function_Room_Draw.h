// The screen, transition and tile functions of the language: synchronisation and automatic
// drawing, redrawing and saving the screen, reading one of its pixels, user-defined
// transitions, and the tiles of the current room by id and by layer (all tiles of a depth).
#pragma once

#include <cstdint>

#include "script/Script_State.h"

namespace bk {

class CRuntime;

void RegisterRoomDrawFunctions(ScriptState& state, CRuntime& runtime);

// The id the next tile added while the game runs gets: one above every tile id placed in a
// room of the game (at least 10000001) and above every id given before.
int32_t NextTileId(CRuntime& runtime);

}  // namespace bk
