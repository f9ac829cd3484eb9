// Paths and motion planning: the grid search corner to corner on an open 1000 × 1000 grid
// (with and without diagonals) and on a maze of the same size, and whole headless game steps
// of 2000 instances each following a smooth closed path of 50 points. Prints milliseconds per
// search and steps per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "motion/Motion_Family.h"
#include "motion/Motion_Grid.h"
#include "resources/Game_File.h"
#include "runtime/Run_Main.h"
#include "script/Script_State.h"

namespace {

using namespace bk;

constexpr int kCells = 1000;

// A serpentine maze: every other column is a wall with one gap, at the bottom and the top in
// turn, so the route runs the whole height of the grid in every second column.
CGrid Maze() {
  CGrid g(0, 0, kCells, kCells, 1, 1);
  for (int i = 1; i < kCells - 1; i += 2) {
    const int gap = (i / 2) % 2 == 0 ? kCells - 1 : 0;
    for (int j = 0; j < kCells; ++j)
      if (j != gap) g.SetCell(i, j, -1);
  }
  return g;
}

void GridSearch(benchmark::State& state, CGrid grid, bool diagonal) {
  CPath path;
  bool found = false;
  for (auto _ : state) {
    found = grid.FindPath(0, 0, kCells - 1, kCells - 1, diagonal, path);
    benchmark::DoNotOptimize(path.points.data());
  }
  if (!found) state.SkipWithError("no route");
  state.counters["points"] = double(path.points.size());
}

void BM_GridOpen(benchmark::State& state) {
  GridSearch(state, CGrid(0, 0, kCells, kCells, 1, 1), state.range(0) != 0);
}
BENCHMARK(BM_GridOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridMaze(benchmark::State& state) {
  GridSearch(state, Maze(), state.range(0) != 0);
}
BENCHMARK(BM_GridMaze)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 2000 instances each starting the same smooth closed path of 50 points where they stand,
// run headless without drawing.
void BM_PathFollowers(benchmark::State& state) {
  GameFile game = MinimalGame();
  CPath path;
  path.kind = 1;
  path.closed = true;
  for (int k = 0; k < 50; ++k) {
    const double a = 2 * std::numbers::pi * k / 50;
    path.points.push_back({200 + 150 * std::cos(a), 200 + 100 * std::sin(3 * a), 100});
  }
  game.resources.paths.Add("ring", path);
  CObject follower;
  follower.GetEvent(0, 0)->actions.push_back(CAction::CodeAction("path_start(ring, 3, 1, 0)"));
  game.resources.objects.Add("follower", follower);
  for (int n = 0; n < 2000; ++n)
    game.resources.rooms.Get(0)->instances.push_back(
        RRoomInstance{double(n % 640), double(n / 640 * 10), 0, 100001 + n, ""});
  ScriptState script;
  CRuntime runtime(game, script);
  CMotionFamily family(runtime);
  family.Register();
  runtime.AddFamily(&family);
  if (!runtime.PrepareCode()) {
    state.SkipWithError("prepare failed");
    return;
  }
  runtime.StartGame();
  for (auto _ : state) runtime.RunStep();
  state.counters["steps/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  runtime.EndGame();
  runtime.RemoveFamily(&family);
}
BENCHMARK(BM_PathFollowers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
