// Saving and loading a game: a current room of 10000 instances with 10 local variables each,
// and three visited persistent rooms of N instances each (the argument: 100, or 10000 like
// the current room). The file size is reported too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "resources/Game_File.h"
#include "runtime/Run_Main.h"
#include "runtime/Run_Save.h"
#include "script/Script_State.h"

namespace {

// The current room gets kInstances instances, each with kLocals user variables.
constexpr int kInstances = 10000;
constexpr int kLocals = 10;

struct SavedGameFixture {
  // The order matters: PrepareCode, then StartGame, then the room visits.
  explicit SavedGameFixture(int others) : game(bk::MinimalGame()) {
    game.settings.DisplayErrors = false;
    game.settings.WriteErrors = false;
    game.resources.objects.Add("a", bk::CObject());
    for (int r = 1; r <= 3; ++r) {
      game.resources.rooms.Add("room" + std::to_string(r));
      game.resources.room_order.push_back(r);
      game.resources.rooms.Get(r)->persistent = true;
    }
    bk::RRuntimeOptions options;
    options.seed = 1;
    runtime = std::make_unique<bk::CRuntime>(game, script, options);
    runtime->PrepareCode();
    runtime->StartGame();
    // Rooms 1, 2 and 3 get `others` instances each. Room 0 comes last, so it is the current room,
    // holding kInstances instances, whenever a game is saved.
    for (int r : {1, 2, 3, 0}) {
      runtime->RoomGoto(r);
      runtime->HandlePending();
      for (int i = 0; i < (r == 0 ? kInstances : others); ++i) {
        // Instances are placed in rows of 640: i = 1000 goes to (360, 1).
        bk::CInstance* inst = runtime->CreateInstance(0, i % 640, i / 640);
        // Each variable holds i + v, so the values differ: i = 5, v = 2 stores 7.
        for (int v = 0; v < kLocals; ++v)
          inst->variables.Set(bk::kFirstUserVariable + v, 0, bk::RValue(double(i + v)));
      }
    }
    // The process id in the name keeps simultaneous runs from sharing a file.
    path = (std::filesystem::temp_directory_path() /
            ("bk_bench_save_" + std::to_string(::getpid()) + ".sav"))
               .string();
  }
  ~SavedGameFixture() {
    // The error_code overload does not throw when the file is absent.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  bk::GameFile game;
  bk::ScriptState script;
  std::unique_ptr<bk::CRuntime> runtime;
  std::string path;
};

// A fixture is built once for each argument and shared by the three benchmarks that use it, so its
// setup stays out of every timed loop. It lives until the program exits.
SavedGameFixture& Fixture(int others) {
  static std::map<int, std::unique_ptr<SavedGameFixture>> fixtures;
  auto& f = fixtures[others];
  if (!f) f = std::make_unique<SavedGameFixture>(others);
  return *f;
}

void BM_SaveGame(benchmark::State& state) {
  SavedGameFixture& f = Fixture(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.runtime->SaveGame(f.path));
  // This is the size of the file left by the last timed save.
  state.counters["file_MB"] = double(std::filesystem::file_size(f.path)) / 1e6;
}
BENCHMARK(BM_SaveGame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  SavedGameFixture& f = Fixture(int(state.range(0)));
  // Saving once first means the file exists even when no save benchmark ran before this one.
  f.runtime->SaveGame(f.path);
  for (auto _ : state) benchmark::DoNotOptimize(f.runtime->LoadGame(f.path));
}
BENCHMARK(BM_LoadGame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The stream alone, without the file: what the layout costs.
void BM_WriteStream(benchmark::State& state) {
  SavedGameFixture& f = Fixture(int(state.range(0)));
  // A fresh stream is used on each iteration, so no file is touched.
  for (auto _ : state) {
    bk::CStream s;
    bk::WriteSavedGame(*f.runtime, s);
    benchmark::DoNotOptimize(s.Size());
  }
}
BENCHMARK(BM_WriteStream)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
