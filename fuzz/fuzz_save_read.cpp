// libFuzzer target: any bytes read as a saved game of a small running game end in a state
// read or a refusal, never a crash, a hang or an allocation far beyond the input's size.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "resources/Game_File.h"
#include "runtime/Run_Main.h"
#include "runtime/Run_Save.h"
#include "script/Script_State.h"

namespace {

struct Game {
  Game() : game(bk::MinimalGame()) {
    game.settings.DisplayErrors = false;
    game.settings.WriteErrors = false;
    game.resources.objects.Add("a", bk::CObject());
    game.resources.rooms.Add("room1");
    game.resources.rooms.Get(0)->instances.push_back(bk::RRoomInstance{1, 2, 0, 100001, ""});
    bk::RRuntimeOptions options;
    options.seed = 1;
    runtime = std::make_unique<bk::CRuntime>(game, script, options);
    runtime->PrepareCode();
    runtime->StartGame();
  }
  bk::GameFile game;
  bk::ScriptState script;
  std::unique_ptr<bk::CRuntime> runtime;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game g;
  bk::CStream input(data, size);
  bk::RSavedGame saved;
  bk::ReadSavedGame(*g.runtime, input, saved);
  return 0;
}
