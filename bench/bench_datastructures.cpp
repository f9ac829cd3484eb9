// Data structure benchmarks: each workload through the script functions (so the
// interpreter's call cost counts) beside the same work on std containers. The ratio
// script / std is the figure to watch; every workload should grow no faster than n log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "datastructures/Function_Data_Structures.h"
#include "script/Code_Constant.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"

using namespace bk;

namespace {

// The settings member must stay declared before state, because state is built with its address.
// self, with id 100000, serves as both instances of every run.
struct Env {
  RLanguageSettings settings;
  ScriptState state{&settings};
  RDataStructures data;
  CPlainInstance self{100000};
  Env() {
    settings.DisplayErrors = false;
    RegisterArgumentVariables(state);
    RegisterLanguageConstants(state);
    RegisterMathFunctions(state);
    RegisterStringFunctions(state);
    RegisterDataStructureFunctions(state, &data);
  }
  // The text is compiled on every call, so the compile time is part of each measure. Any failure
  // to compile or run aborts the program instead of timing a broken workload.
  double Run(const std::string& text) {
    CCode code(text, false);
    RValue r;
    if (!code.Compile(state) || !bk::Run(state, &self, &self, code, r)) {
      std::fprintf(stderr, "%s\n", state.error.text.c_str());
      std::abort();
    }
    // Freeing every data structure after each run keeps structures from piling up across
    // iterations.
    data.FreeAll();
    return r.Real();
  }
};

// The n of each workload as the script sees it.
std::string WithN(const char* text, int64_t n) {
  // For example, WithN(kMap, 10000) gives "var n; n = 10000;var m, i, s; …", so each workload
  // reads n as a variable.
  return "var n; n = " + std::to_string(n) + ";" + text;
}

// The seed is reset before the lookups, so they repeat the keys that were added and each lookup
// finds an entry.
const char* kMap =
    "var m, i, s; m = ds_map_create(); random_set_seed(1);"
    "for (i = 0; i < n; i += 1) ds_map_add(m, random(1000000), i);"
    "random_set_seed(1); s = 0;"
    "for (i = 0; i < n; i += 1) s += ds_map_find_value(m, random(1000000));"
    "return s;";

// multimap keeps entries whose random keys are equal; find returns one of them.
double StdMap(int64_t n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> key(0, 1000000);
  std::multimap<double, double> m;
  for (int64_t i = 0; i < n; ++i) m.emplace(key(rng), double(i));
  rng.seed(1);
  double s = 0;
  for (int64_t i = 0; i < n; ++i) {
    auto it = m.find(key(rng));
    if (it != m.end()) s += it->second;
  }
  return s;
}

// Every value 0 … n-1 is deleted exactly once, so the sum is n(n-1)/2 whatever the order, e.g.
// 49995000 for n = 10000.
const char* kPriority =
    "var p, i, s; p = ds_priority_create(); random_set_seed(1);"
    "for (i = 0; i < n; i += 1) ds_priority_add(p, i, random(1000000));"
    "s = 0; for (i = 0; i < n; i += 1) s += ds_priority_delete_min(p);"
    "return s;";

double StdPriority(int64_t n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> key(0, 1000000);
  // The position breaks ties, as the first of equal priorities comes out first.
  using Item = std::pair<double, int64_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
  for (int64_t i = 0; i < n; ++i) q.emplace(key(rng), i);
  double s = 0;
  for (int64_t i = 0; i < n; ++i) {
    s += double(q.top().second);
    q.pop();
  }
  return s;
}

// Sorts ascending, then returns the first, that is smallest, value.
const char* kList =
    "var l, i; l = ds_list_create(); random_set_seed(1);"
    "for (i = 0; i < n; i += 1) ds_list_add(l, random(1000000));"
    "ds_list_sort(l, true); return ds_list_find_value(l, 0);";

double StdList(int64_t n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> key(0, 1000000);
  std::vector<double> l;
  for (int64_t i = 0; i < n; ++i) l.push_back(key(rng));
  std::stable_sort(l.begin(), l.end());
  return l[0];
}

// After round k every cell holds k, so s = n² × (1 + … + 100) = 5050 n², e.g. 2020000 for n = 20.
const char* kGrid =
    "var g, k, s; g = ds_grid_create(n, n); s = 0;"
    "for (k = 0; k < 100; k += 1) { ds_grid_add_region(g, 0, 0, n - 1, n - 1, 1);"
    "s += ds_grid_get_sum(g, 0, 0, n - 1, n - 1); } return s;";

// The same 100 rounds of adding 1 to every cell and summing, giving the same 5050 n².
double StdGrid(int64_t n) {
  std::vector<double> g(size_t(n * n));
  double s = 0;
  for (int k = 0; k < 100; ++k) {
    for (double& c : g) c += 1;
    double sum = 0;
    for (double c : g) sum += c;
    s += sum;
  }
  return s;
}

// Env and the source text are built once, before the timed loop; only Run is timed.
void Script(benchmark::State& st, const char* text) {
  Env env;
  const std::string code = WithN(text, st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(env.Run(code));
  st.SetComplexityN(st.range(0));
}
void Std(benchmark::State& st, double (*fn)(int64_t)) {
  for (auto _ : st) benchmark::DoNotOptimize(fn(st.range(0)));
  st.SetComplexityN(st.range(0));
}

// Registers a script/std pair under one name. Multiplier 10 gives lo, 10·lo … hi (10000, 100000,
// 1000000; 20, 200, 2000 for the grid), one iteration each, with the complexity fitted
// automatically.
#define BK_DS_BENCH(name, script, baseline, lo, hi) \
  BENCHMARK_CAPTURE(Script, name, script)           \
      ->RangeMultiplier(10)                         \
      ->Range(lo, hi)                               \
      ->Unit(benchmark::kMillisecond)               \
      ->Iterations(1)                               \
      ->Complexity();                               \
  BENCHMARK_CAPTURE(Std, name, baseline)            \
      ->RangeMultiplier(10)                         \
      ->Range(lo, hi)                               \
      ->Unit(benchmark::kMillisecond)               \
      ->Iterations(1)                               \
      ->Complexity();

BK_DS_BENCH(map_add_find, kMap, StdMap, 10000, 1000000)
BK_DS_BENCH(priority_add_delete_min, kPriority, StdPriority, 10000, 1000000)
BK_DS_BENCH(list_add_sort, kList, StdList, 10000, 1000000)
BK_DS_BENCH(grid_add_sum_x100, kGrid, StdGrid, 20, 2000)

// The interpreter's share: the loops and calls of the priority workload around cheap
// built-in functions.
const char* kLoopOnly =
    "var p, i, s; p = 0; random_set_seed(1);"
    "for (i = 0; i < n; i += 1) abs(random(1000000));"
    "s = 0; for (i = 0; i < n; i += 1) s += abs(p);"
    "return s;";
// One size only and no complexity fit, for comparing with priority_add_delete_min at 1000000.
BENCHMARK_CAPTURE(Script, loop_only, kLoopOnly)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
