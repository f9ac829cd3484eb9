// Script and action functions of saved games: game_save and the save and load actions.
// game_load sits with the other room and game changes.
#pragma once

#include "script/Script_State.h"

namespace bk {

class CRuntime;

void RegisterSaveFunctions(ScriptState& state, CRuntime& runtime);

}  // namespace bk
