// A room full of moving solid instances of one object that has a collision event with its
// own object, each also asking place_free for its next position every step: steps per
// second headless without drawing, at 2000 and 10000 instances, and the peak memory of each
// run: with the room's spatial index answering place_free and the collision phase's broad
// phase; with place_free walking every instance; and with the all-pairs loop as well.
// Then the same rooms of moving instances that each ask instance_nearest once a step, with
// the index and with the walk over every instance.
// Usage: bench_collision [STEPS [collision|nearest]]   (default 100 steps, both parts; the
// 10000-instance runs take a fifth)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/Bench_Support.h"
#include "runtime/Run_Main.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"

namespace {
using bench::Clock;
using bench::PeakKiB;
using bench::Seconds;

enum class Load { kCollision, kNearest };

// `count` instances of a 16x16 solid object scattered over a room that keeps the same
// density at every count (about a sixteenth of the room covered). They bounce off each
// other (kCollision), or each sums the id of the ball nearest to a point beside it
// (kNearest).
bk::GameFile BenchGame(int count, Load load) {
  bk::GameFile game = bk::MinimalGame();
  bk::GameResources& res = game.resources;
  bk::CSprite sprite;
  sprite.origin_x = sprite.origin_y = 8;
  sprite.images.emplace_back(16, 16, 0xFF40C0FFu);
  sprite.ComputeMasks();
  sprite.bbox = {0, 0, 15, 15};
  res.sprites.Add("spr", sprite);
  bk::CObject obj;
  obj.sprite = 0;
  obj.solid = true;
  auto code = [&](int type, int number, const std::string& text) {
    obj.GetEvent(type, number)->actions.push_back(bk::CAction::CodeAction(text));
  };
  code(bk::kEvCreate, 0, "speed = 1 + random(2); direction = random(360); global.hits = 0");
  if (load == Load::kCollision) {
    code(bk::kEvStep, bk::kStepNormal,
         "if (!place_free(x + hspeed, y + vspeed)) direction += 90 + random(180);"
         "move_wrap(true, true, 0)");
    code(bk::kEvCollision, 0, "global.hits += 1");
  } else {
    code(bk::kEvStep, bk::kStepNormal,
         "global.hits += instance_nearest(x + 20, y - 10, ball) - 100000;"
         "move_wrap(true, true, 0)");
  }
  res.objects.Add("ball", obj);
  // One instance in each of `count` distinct 32x32 cells, somewhere inside its cell: no two
  // start overlapping, about a quarter of the cells are used.
  bk::CRoom& room = *res.rooms.Get(0);
  const int columns = int(std::ceil(std::sqrt(count * 4.0)));
  room.width = room.height = columns * 32;
  room.speed = 1000;
  std::vector<int> cells(size_t(columns) * size_t(columns));
  for (size_t c = 0; c < cells.size(); ++c) cells[c] = int(c);
  std::mt19937 random(1);
  std::shuffle(cells.begin(), cells.end(), random);
  for (int i = 0; i < count; ++i) {
    const int c = cells[size_t(i)];
    const double x = (c % columns) * 32 + 8 + int(random() % 16);
    const double y = (c / columns) * 32 + 8 + int(random() % 16);
    room.instances.push_back({x, y, 0, 100001 + i, ""});
  }
  return game;
}

// Forgets the peak so far, so that each run reports its own (Linux; elsewhere the peak of
// the whole program is shown).
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

using bench::ThreadSeconds;

struct Result {
  double steps_per_second = 0, steps_per_cpu_second = 0;
  long peak_kib = -1;
  // Collision events (or the sum of the nearest ids), so every mode can be seen doing the
  // same work.
  int64_t hits = 0;
};

Result Measure(int count, int steps, bool broad_phase, bool indexed, Load load) {
  ResetPeak();
  bk::GameFile game = BenchGame(count, load);
  game.settings.DisplayErrors = false;
  bk::ScriptState state;
  bk::RRuntimeOptions options;
  options.seed = 1;
  bk::CRuntime rt(game, state, options);
  rt.output = [](const std::string&) {};
  rt.collision_broad_phase = broad_phase;
  rt.spatial_queries = indexed;
  if (!rt.PrepareCode()) return {};
  rt.StartGame();
  rt.g.automatic_draw = false;
  const auto start = Clock::now();
  const double cpu_start = ThreadSeconds();
  for (int i = 0; i < steps; ++i) rt.RunStep();
  Result r;
  r.steps_per_second = steps / Seconds(start);
  r.steps_per_cpu_second = steps / (ThreadSeconds() - cpu_start);
  r.peak_kib = PeakKiB();
  bk::CCode hits("global.hits", true);
  bk::RValue value;
  if (hits.Compile(state) &&
      bk::Run(state, rt.TemporaryRunInstance(), rt.TemporaryRunInstance(), hits, value))
    r.hits = int64_t(value.Real());
  rt.EndGame();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(5, std::atoi(argv[1])) : 100;
  const std::string part = argc > 2 ? argv[2] : "";
  std::printf(
      "moving solid instances with a collision event with their own object and\n"
      "place_free every step, headless without drawing\n"
      "  (steps per second of elapsed time; of the stepping thread's CPU time)\n");
  struct Mode {
    const char* name;
    bool broad_phase, indexed;
  };
  const Mode modes[] = {
      {"index", true, true}, {"broad phase", true, false}, {"all pairs", false, false}};
  for (int count : {2000, 10000}) {
    if (part == "nearest") break;
    const int n = count > 2000 ? std::max(1, steps / 5) : steps;
    for (const Mode& mode : modes) {
      const Result r = Measure(count, n, mode.broad_phase, mode.indexed, Load::kCollision);
      std::printf(
          "  %5d instances, %-11s %4d steps: %7.1f %7.1f steps/s  peak %7ld KiB  "
          "%lld events%s\n",
          count, mode.name, n, r.steps_per_second, r.steps_per_cpu_second, r.peak_kib,
          static_cast<long long>(r.hits), count == 10000 && mode.indexed ? " (goal above 60)" : "");
    }
  }
  if (part == "collision") return 0;
  std::printf("moving instances, each asking instance_nearest once a step\n");
  for (int count : {2000, 10000}) {
    const int n = count > 2000 ? std::max(1, steps / 5) : steps;
    for (bool indexed : {true, false}) {
      const Result r = Measure(count, n, true, indexed, Load::kNearest);
      std::printf(
          "  %5d instances, %-11s %4d steps: %7.1f %7.1f steps/s  peak %7ld KiB  sum %lld\n", count,
          indexed ? "index" : "walk", n, r.steps_per_second, r.steps_per_cpu_second, r.peak_kib,
          static_cast<long long>(r.hits));
    }
  }
  return 0;
}
