// Dynamic code and external functions: the same 50-character statement run by
// execute_string and by a script call, 100000 times each in one run (goal: execute_string
// at most 3 times the script call), and external_call of a two-argument real function
// 1000000 times (goal: under 0.5 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "resources/Game_File.h"
#include "runtime/Run_Main.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "system/Function_External.h"

using namespace bk;

namespace {

// The statement, 50 characters long.
constexpr char kStatement[] = "global.total = global.total + sqrt(16) * 2 - 1.25;";
// sizeof counts the terminating null, so subtracting one checks that the statement really has the
// 50 characters that the comparison between execute_string and the script call assumes.
static_assert(sizeof(kStatement) - 1 == 50);

// One game whose only script, "statement", holds kStatement as its source, so the script loop can
// call statement() by name. The runtime is built before the external functions because they take
// it by reference, and Register must run before any code that calls external_define2 or
// external_call2 is compiled.
struct Env {
  GameFile game = MinimalGame();
  ScriptState state;
  std::unique_ptr<CRuntime> runtime;
  std::unique_ptr<CExternalFunctions> external;
  Env() {
    game.settings.DisplayErrors = false;
    game.resources.scripts.Add("statement", CScript{});
    game.resources.scripts.Get(0)->source = kStatement;
    RRuntimeOptions options;
    options.seed = 1;
    runtime = std::make_unique<CRuntime>(game, state, options);
    external = std::make_unique<CExternalFunctions>(*runtime);
    external->Register(state);
    // Aborts instead of timing a runtime whose script code failed to prepare.
    if (!runtime->PrepareCode()) std::abort();
  }
  // Compiles the text afresh on every call, so compile time is part of each timed iteration. The
  // code runs with the runtime's temporary instance as both self and other, and the result comes
  // back as a real. A compile or run failure aborts the whole run.
  double Run(const std::string& text) {
    CCode code(text, false);
    if (!code.Compile(state)) {
      std::fprintf(stderr, "%s\n", state.error.text.c_str());
      std::abort();
    }
    RValue r;
    CInstance* self = runtime->TemporaryRunInstance();
    if (!bk::Run(state, self, self, code, r)) std::abort();
    return r.Real();
  }
};

// A function-local static, built on first use and shared by all three benchmarks, so globals such
// as global.total and global.add carry over from one benchmark to the next.
Env& Shared() {
  static Env env;
  return env;
}

void BM_ScriptCall100k(benchmark::State& st) {
  Env& env = Shared();
  for (auto _ : st)
    benchmark::DoNotOptimize(
        env.Run("global.total = 0; var i; for (i = 0; i < 100000; i += 1) statement(); return "
                "global.total"));
}
BENCHMARK(BM_ScriptCall100k)->Unit(benchmark::kMillisecond);

void BM_ExecuteString100k(benchmark::State& st) {
  Env& env = Shared();
  // kStatement contains no quote, so it can sit inside single quotes as a string literal without
  // escaping.
  const std::string program =
      std::string("global.total = 0; var i, s; s = '") + kStatement +
      "'; for (i = 0; i < 100000; i += 1) execute_string(s); return global.total";
  for (auto _ : st) benchmark::DoNotOptimize(env.Run(program));
}
BENCHMARK(BM_ExecuteString100k)->Unit(benchmark::kMillisecond);

void BM_ExternalCall1M(benchmark::State& st) {
  Env& env = Shared();
  // The external function is defined once, outside the timed loop, and its handle is kept in
  // global.add for the loop to call. BKRUN_BENCH_NATIVE_LIB must be defined when this file is
  // built.
  env.Run(std::string("global.add = external_define2('") + BKRUN_BENCH_NATIVE_LIB +
          "', 'bk_add', 0, 0, 0, 0)");
  for (auto _ : st)
    benchmark::DoNotOptimize(
        env.Run("var i, s; s = 0; for (i = 0; i < 1000000; i += 1) s = external_call2(global.add, "
                "s, 1); return s"));
}
BENCHMARK(BM_ExternalCall1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
