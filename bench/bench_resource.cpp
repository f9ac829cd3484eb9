// The resource functions: sprite_add of a 4096 × 256 PNG strip of 16 frames with the
// background removed and the edges smoothed, against decoding the same file alone; and 1000
// object_event_add calls on a game of 1000 objects, with the event lists rebuilt after them.
// Each figure is the best of the repeats, in wall time and in the thread's processor time
// (steadier where other programs share the processors).
// Usage: bench_resource [REPEATS]   (default 5)
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Bench_Support.h"
#include "graphics/Graphics_Bitmap_Ops.h"
#include "platform/Platform_Image.h"
#include "runtime/Run_Main.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"
#include "support/Support_File.h"

namespace {
using bench::Clock;
using bench::Seconds;

// 16 frames of 256 × 256: a white background with a coloured disc that moves frame by frame.
bk::TBitmap32 Strip() {
  bk::TBitmap32 image(4096, 256, 0xFFFFFFFFu);
  for (int f = 0; f < 16; ++f)
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const int dx = x - 80 - f * 6, dy = y - 128;
        if (dx * dx + dy * dy < 70 * 70)
          image.At(f * 256 + x, y) = bk::MakeBGRA(uint8_t(x), uint8_t(y), uint8_t(f * 16), 255);
      }
  return image;
}

using bench::ThreadSeconds;

// The best wall and processor times of one piece of work over the repeats.
struct Best {
  double wall = 1e9, cpu = 1e9;
  template <class F>
  void Measure(F work) {
    const auto t = Clock::now();
    const double c = ThreadSeconds();
    work();
    cpu = std::min(cpu, ThreadSeconds() - c);
    wall = std::min(wall, Seconds(t));
  }
};

double RunCode(bk::CRuntime& rt, bk::ScriptState& state, const std::string& text) {
  bk::CCode code(text, false);
  if (!code.Compile(state)) {
    std::printf("compile error: %s\n", state.error.text.c_str());
    std::exit(1);
  }
  bk::RValue result;
  bk::Run(state, rt.TemporaryRunInstance(), rt.TemporaryRunInstance(), code, result);
  return result.Real();
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "bkrun_bench_strip.png";
  const std::vector<uint8_t> png = bk::EncodePngFile(Strip());
  bk::WriteWholeFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));

  bk::GameFile game = bk::MinimalGame();
  game.settings.DisplayErrors = false;
  for (int o = 0; o < 1000; ++o) {
    bk::CObject obj;
    obj.GetEvent(bk::kEvStep, 0)->actions.push_back(bk::CAction::CodeAction("x += 1"));
    game.resources.objects.Add("obj" + std::to_string(o), obj);
  }
  bk::ScriptState state;
  bk::CRuntime rt(game, state, {});
  rt.output = [](const std::string&) {};
  rt.PrepareCode();
  rt.BuildEventLists();

  Best decode, add;
  for (int r = 0; r < repeats; ++r) {
    decode.Measure([&] {
      int w = 0, h = 0;
      std::vector<uint32_t> pixels;
      bk::decode_png(png, w, h, pixels);
    });
    add.Measure([&] {
      RunCode(rt, state, "return sprite_add('" + file.string() + "', 16, true, true, 0, 0)");
    });
  }
  std::printf(
      "sprite_add 4096x256 PNG, 16 frames, removeback + smooth: %.1f ms (processor %.1f ms)\n",
      add.wall * 1e3, add.cpu * 1e3);
  std::printf(
      "decoding the same PNG alone:                              %.1f ms (processor %.1f ms)\n",
      decode.wall * 1e3, decode.cpu * 1e3);
  std::printf("ratio: %.2f (processor %.2f; goal at most 2)\n", add.wall / decode.wall,
              add.cpu / decode.cpu);

  const auto t = Clock::now();
  RunCode(rt, state,
          "for (i = 0; i < 1000; i += 1) object_event_add(i, ev_step, ev_step_normal, 'y += 1')");
  const double adds = Seconds(t);
  rt.EventLists();
  const double all = Seconds(t);
  std::printf(
      "1000 object_event_add on 1000 objects: %.1f ms, with the lists rebuilt %.1f ms "
      "(goal under 500 ms)\n",
      adds * 1e3, all * 1e3);
  std::filesystem::remove(file);
  return 0;
}
