// Saving writes the file at once; loading is a request carried out after the current step.
#include "runtime/Function_Save.h"

#include "runtime/Run_Main.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"

namespace bk {

namespace {

using namespace args;

CRuntime& RT(const RFunctionCall& c) {
  return *static_cast<CRuntime*>(c.data);
}

void F_game_save(const RFunctionCall& c, RValue&) {
  RT(c).SaveGame(std::string(String(c, 0)));
}
void F_action_load_game(const RFunctionCall& c, RValue&) {
  RT(c).g.load_file_name = std::string(String(c, 0));
  RT(c).g.pending_room = kPendingLoad;
}

constexpr RFunctionRow kSaveRows[] = {
    {"game_save", 1, F_game_save},
    {"action_save_game", 1, F_game_save},
    {"action_load_game", 1, F_action_load_game},
};

}  // namespace

void RegisterSaveFunctions(ScriptState& state, CRuntime& runtime) {
  RegisterFunctions(state, kSaveRows, &runtime);
}

}  // namespace bk
