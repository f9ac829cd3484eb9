// A room of 10000 instances of 10 objects, each with Step, Alarm and Draw events in code
// that move and wrap them: steps per second headless without drawing, with drawing on the
// offscreen device (and, for comparison, with every instance's sprite drawn in place of its
// Draw event), and peak memory.
// Usage: bench_runtime [STEPS] [plain]   (default 300; "plain": only the run without drawing,
// for profiling the step itself)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/Bench_Support.h"
#include "graphics/Graphics_Main.h"
#include "runtime/Run_FrontEnd.h"
#include "runtime/Run_Main.h"
#include "script/Script_State.h"

namespace {
using bench::Clock;
using bench::PeakKiB;
using bench::Seconds;

bk::GameFile BenchGame(bool draw_events) {
  bk::GameFile game = bk::MinimalGame();
  bk::GameResources& res = game.resources;
  bk::CSprite sprite;
  sprite.origin_x = sprite.origin_y = 4;
  sprite.images.emplace_back(8, 8, 0xFF40C0FFu);
  sprite.bbox = {0, 0, 7, 7};
  res.sprites.Add("spr", sprite);
  for (int o = 0; o < 10; ++o) {
    bk::CObject obj;
    obj.sprite = 0;
    obj.depth = o;
    auto code = [&](int type, int number, const std::string& text) {
      obj.GetEvent(type, number)->actions.push_back(bk::CAction::CodeAction(text));
    };
    code(bk::kEvCreate, 0, "hspeed = 1 + random(2); alarm[0] = 1 + floor(random(30)); drawn = 0");
    code(bk::kEvStep, bk::kStepNormal,
         "x += 1; if (x > room_width) x -= room_width; if (y > room_height) y -= room_height;"
         "if (y < 0) y += room_height");
    code(bk::kEvAlarm, 0, "vspeed = random(2) - 1; alarm[0] = 30");
    if (draw_events) code(bk::kEvDraw, 0, "drawn += 1");
    res.objects.Add("obj" + std::to_string(o), obj);
  }
  bk::CRoom& room = *res.rooms.Get(0);
  room.width = 800;
  room.height = 600;
  for (int i = 0; i < 10000; ++i)
    room.instances.push_back({double(i * 37 % 800), double(i * 53 % 600), i % 10, 100001 + i, ""});
  return game;
}

using bench::ThreadSeconds;

struct Rate {
  double wall = 0, cpu = 0;  // steps per second of elapsed time and of this thread's time
};

// Steps per second over `steps` steps, with or without the draw phase.
Rate Measure(bool draw, int steps, bool device, bool draw_events = true) {
  bk::GameFile game = BenchGame(draw_events);
  game.settings.DisplayErrors = false;
  bk::ScriptState state;
  bk::RRuntimeOptions options;
  options.seed = 1;
  bk::CRuntime rt(game, state, options);
  rt.output = [](const std::string&) {};
  std::unique_ptr<bk::CHeadlessFrontEnd> display;
  if (device) {
    std::string error;
    bk::RDisplaySettings settings;
    settings.window_color = 0xFFFFFF;
    auto graphics = bk::CDisplayFrontEnd::OpenGraphics(settings, "bench", true, true, error);
    if (!graphics) {
      std::printf("  (no drawing device: %s)\n", error.c_str());
    } else {
      display = std::make_unique<bk::CHeadlessFrontEnd>(std::move(graphics));
      rt.SetFrontEnd(display.get());
    }
  }
  if (!rt.PrepareCode()) return {};
  rt.StartGame();
  rt.g.automatic_draw = draw;
  const auto start = Clock::now();
  const double cpu_start = ThreadSeconds();
  for (int i = 0; i < steps; ++i) {
    rt.RunStep();
    if (draw) rt.FrontEnd().Present();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ThreadSeconds() - cpu_start;
  rt.EndGame();
  return {steps / seconds, steps / cpu};
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 300;
  std::printf("room of 10000 instances of 10 objects, %d steps\n", steps);
  std::printf("  (steps per second of elapsed time; of the stepping thread's CPU time)\n");
  const Rate plain = Measure(false, steps, false);
  std::printf("  without drawing:                 %8.1f  %8.1f steps/s (goal above 120)\n",
              plain.wall, plain.cpu);
  if (argc > 2 && std::string(argv[2]) == "plain") return 0;
  const Rate events = Measure(true, steps, false);
  std::printf("  draw phase without a device:     %8.1f  %8.1f steps/s\n", events.wall, events.cpu);
  const Rate drawn = Measure(true, steps, true);
  std::printf("  drawing on the offscreen device: %8.1f  %8.1f steps/s\n", drawn.wall, drawn.cpu);
  const Rate sprites = Measure(true, steps, true, false);
  std::printf("  sprites drawn instead of Draw:   %8.1f  %8.1f steps/s\n", sprites.wall,
              sprites.cpu);
  std::printf("  peak memory: %ld KiB\n", PeakKiB());
  return 0;
}
