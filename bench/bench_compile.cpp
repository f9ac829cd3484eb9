// Preparing a large game: N scripts and N other resources (objects, sprites, sounds,
// backgrounds, paths), each script a few lines that call other scripts by name and name
// resources and variables, so every identifier goes through the function and name lookups.
// Measures the runtime's set-up and the compilation of all the game's code; the time should
// grow linearly with N.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "resources/Game_File.h"
#include "runtime/Run_Main.h"
#include "script/Script_State.h"

namespace {

std::string ScriptText(int i, int n) {
  const int per_kind = n / 5;
  const std::string obj = "obj" + std::to_string(i % per_kind);
  const std::string spr = "spr" + std::to_string((i * 7) % per_kind);
  const std::string snd = "snd" + std::to_string((i * 13) % per_kind);
  std::string text = "var a, b, c;\n";
  text += "a = argument0 + " + obj + " - " + spr + ";\n";
  text += "b = argument1 * 2 + " + snd + ";\n";
  text += "c = global.total + a * b;\n";
  // Calls go to scripts earlier in the table; later and recursive calls are the tests'.
  if (i > 0) {
    text += "if (a > b) c += scr" + std::to_string(i - 1) + "(a - 1, b);\n";
    text += "c += scr" + std::to_string(i / 2) + "(b, c) + abs(c);\n";
  }
  text += "global.total = c;\nreturn c;\n";
  return text;
}

bk::GameFile CompileGame(int n) {
  bk::GameFile game = bk::MinimalGame();
  game.settings.DisplayErrors = false;
  bk::GameResources& res = game.resources;
  const int per_kind = n / 5;
  for (int i = 0; i < per_kind; ++i) {
    const std::string k = std::to_string(i);
    res.objects.Add("obj" + k);
    res.sprites.Add("spr" + k);
    res.sounds.Add("snd" + k);
    res.backgrounds.Add("bck" + k);
    res.paths.Add("pth" + k);
  }
  for (int i = 0; i < n; ++i) {
    bk::CScript s;
    s.source = ScriptText(i, n);
    res.scripts.Add("scr" + std::to_string(i), s);
  }
  return game;
}

void BM_CompileGame(benchmark::State& st) {
  const int n = int(st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    auto game = std::make_unique<bk::GameFile>(CompileGame(n));
    st.ResumeTiming();
    auto state = std::make_unique<bk::ScriptState>();
    auto rt = std::make_unique<bk::CRuntime>(*game, *state, bk::RRuntimeOptions{});
    rt->output = [](const std::string&) {};
    if (!rt->PrepareCode()) {
      std::fprintf(stderr, "%s\n", state->error.last.c_str());
      std::abort();
    }
    // Freeing the game is not part of the measure.
    st.PauseTiming();
    rt.reset();
    state.reset();
    game.reset();
    st.ResumeTiming();
  }
  st.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_CompileGame)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
