// Language benchmarks: each workload as script code and (in bench/lua/) as Lua 5.4 printing
// the same checksum; the first five also as plain C++. scripts/run-language-bench.sh runs them
// all, prints the ratios and checks that each script checksum equals its Lua twin's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "script/Code_Constant.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Operator.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"
#include "script/Variable_Main.h"

using namespace bk;

namespace {

// A stand-in runtime: a list of plain instances and a table of scripts.
// Every instance is of object 0; instance ids count from 100001.
class BenchHost : public IScriptHost {
 public:
  // Index i must hold the instance with id 100001+i. FindInstance depends on this, and the
  // benchmarks push instances in that order.
  std::vector<std::unique_ptr<CPlainInstance>> instances;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<CCode>> scripts;
  // For example, id 100050 gives index 49. Ids below 100001, including self's 100000, give a
  // negative index and return nullptr.
  CScriptInstance* FindInstance(int32_t id) override {
    const int64_t i = int64_t(id) - 100001;
    return i >= 0 && i < int64_t(instances.size()) ? instances[size_t(i)].get() : nullptr;
  }
  // Only kOwnerAll or object 0 visits anything, since every instance is of object 0. A visitor
  // returning false stops the walk.
  void ForEachTarget(int32_t target, InstanceVisitor visit) override {
    if (target != kOwnerAll && target != 0) return;
    for (auto& i : instances)
      if (!visit(i.get())) return;
  }
  int32_t ScriptCount() override { return int32_t(scripts.size()); }
  // scripts and names share indices. ScriptCode checks its bounds, but ScriptName does not.
  CCode* ScriptCode(int32_t i) override {
    return i >= 0 && i < int32_t(scripts.size()) ? scripts[size_t(i)].get() : nullptr;
  }
  std::string ScriptName(int32_t i) override { return names[size_t(i)]; }
};

struct Env {
  RLanguageSettings settings;
  BenchHost host;
  // state is handed pointers to settings and host. Members initialise in declaration order, so
  // those two must stay declared above it.
  ScriptState state{&settings, &host};
  // self has id 100000. It is not in host.instances, so `with (all)` and `with (0)` never visit
  // it.
  CPlainInstance self{100000};
  Env() {
    settings.DisplayErrors = false;
    // Only argument variables, language constants, math and string functions are available, plus
    // any scripts the host holds.
    RegisterArgumentVariables(state);
    RegisterLanguageConstants(state);
    RegisterMathFunctions(state);
    RegisterStringFunctions(state);
  }
  // The name and code are appended together so their indices stay aligned. A compile failure
  // aborts without printing the error.
  void Script(const std::string& name, const std::string& text) {
    host.names.push_back(name);
    host.scripts.push_back(std::make_unique<CCode>(text, false));
    if (!host.scripts.back()->Compile(state)) std::abort();
  }
  std::unique_ptr<CCode> Compile(const std::string& text) {
    auto code = std::make_unique<CCode>(text, false);
    if (!code->Compile(state)) {
      std::fprintf(stderr, "%s\n", state.error.text.c_str());
      std::abort();
    }
    return code;
  }
  // Without an explicit other, self also serves as other.
  double Run(const CCode& code, CScriptInstance* other = nullptr) {
    RValue r;
    if (!bk::Run(state, &self, other ? other : &self, code, r)) {
      std::fprintf(stderr, "%s\n", state.error.text.c_str());
      std::abort();
    }
    return r.Real();
  }
};

// 1. Arithmetic loop with mod and a comparison.
const char* kArith =
    "var i, s; s = 0;"
    "for (i = 0; i < 3000000; i += 1) { if (i mod 3 == 0) s += i; }"
    "return s;";

// ValueMod is used so that mod behaves as the script's mod does. The checksum is 3*(0+...+999999)
// = 1499998500000.
double CppArith() {
  double s = 0;
  for (double i = 0; i < 3000000; i += 1)
    if (ValueMod(i, 3) == 0) s += i;
  return s;
}

// 2. String building and searching.
const char* kStrings =
    "var s, i, n; s = '';"
    "for (i = 0; i < 20000; i += 1) { s += chr(97 + i mod 26); s += string(i mod 10); }"
    "n = 0;"
    "for (i = 0; i < 200; i += 1) { n += string_pos('z9y', s) + string_count('a0', s); }"
    "return n + string_length(s);";

// Letters sit at even positions and digits at odd ones. A 'z' is always followed by a digit and
// then 'a', so "z9y" never occurs and adds 0. string_pos is 1-based, hence p+1. "a0" occurs where
// i is a multiple of 130, 154 times, counted without overlap by stepping past each match. The
// total is 200*154 + 40000 = 70800.
double CppStrings() {
  std::string s;
  for (int i = 0; i < 20000; ++i) {
    s += char(97 + i % 26);
    s += std::to_string(i % 10);
  }
  double n = 0;
  for (int i = 0; i < 200; ++i) {
    size_t p = s.find("z9y");
    n += p == std::string::npos ? 0 : double(p + 1);
    double c = 0;
    for (size_t q = s.find("a0"); q != std::string::npos; q = s.find("a0", q + 2)) ++c;
    n += c;
  }
  return n + double(s.size());
}

// 3. One- and two-dimensional arrays.
const char* kArrays =
    "var i, j, s, a, b; s = 0;"
    "for (i = 0; i < 10000; i += 1) a[i] = i;"
    "repeat (20) { for (i = 0; i < 10000; i += 1) s += a[i]; }"
    "for (i = 0; i < 300; i += 1) for (j = 0; j < 300; j += 1) b[i, j] = i * j;"
    "for (i = 0; i < 300; i += 1) for (j = 0; j < 300; j += 1) s += b[i, j];"
    "return s;";

// The sum is 20*49995000 plus 44850 squared (the sum of i times the sum of j over 0..299):
// 999900000 + 2011522500 = 3011422500.
double CppArrays() {
  std::vector<double> a(10000);
  double s = 0;
  for (int i = 0; i < 10000; ++i) a[size_t(i)] = i;
  for (int r = 0; r < 20; ++r)
    for (int i = 0; i < 10000; ++i) s += a[size_t(i)];
  std::vector<std::vector<double>> b(300, std::vector<double>(300));
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 300; ++j) b[size_t(i)][size_t(j)] = double(i) * j;
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 300; ++j) s += b[size_t(i)][size_t(j)];
  return s;
}

// 4. Script calls and recursion.
const char* kFib =
    "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);";
const char* kAdd = "return argument0 + argument1;";
const char* kCalls =
    "var i, s; s = fib(22);"
    "for (i = 0; i < 100000; i += 1) s = add(s, 1);"
    "return s;";

// fib(22) = 17711, so CppCalls returns 117711.
double CppFib(double n) {
  return n < 2 ? n : CppFib(n - 1) + CppFib(n - 2);
}
// noinline keeps a real call in each of the 100000 iterations, as the script makes one call per
// add().
__attribute__((noinline)) double CppAdd(double a, double b) {
  return a + b;
}
double CppCalls() {
  double s = CppFib(22);
  for (int i = 0; i < 100000; ++i) s = CppAdd(s, 1);
  return s;
}

// 5. 10000 records' positions updated and wrapped for 1000 steps.
const char* kRecordStep =
    "x += hspeed; y += vspeed;"
    "if (x < 0) x += 640; if (x >= 640) x -= 640;"
    "if (y < 0) y += 480; if (y >= 480) y -= 480;";
// `with (all)` reaches the host's 10000 instances through ForEachTarget. The values depend on
// state.random_seed, which BM_Script_Records resets before each iteration.
const char* kRecordInit =
    "with (all) { x = random(640); y = random(480); hspeed = random(8) - 4; vspeed = random(8) - "
    "4; }";
const char* kRecordSum = "var s; s = 0; with (all) s += x + y; return s;";

struct Rec {
  double x, y, hspeed, vspeed;
};
// A 32-bit linear congruential step wraps on overflow, and dividing by 2^32 maps it into [0, 1).
double CppRecords() {
  std::vector<Rec> r(10000);
  uint32_t seed = 1;
  auto rnd = [&] {
    seed = seed * 134775813u + 1u;
    return double(seed) / 4294967296.0;
  };
  for (auto& e : r) {
    e.x = rnd() * 640;
    e.y = rnd() * 480;
    e.hspeed = rnd() * 8 - 4;
    e.vspeed = rnd() * 8 - 4;
  }
  for (int step = 0; step < 1000; ++step)
    for (auto& e : r) {
      e.x += e.hspeed;
      e.y += e.vspeed;
      // The speeds lie in [-4, 4), so one add or subtract per axis brings each position back into
      // [0, 640) or [0, 480).
      if (e.x < 0) e.x += 640;
      if (e.x >= 640) e.x -= 640;
      if (e.y < 0) e.y += 480;
      if (e.y >= 480) e.y -= 480;
    }
  double s = 0;
  for (auto& e : r) s += e.x + e.y;
  return s;
}

// The checksum counter reports the last iteration's result. scripts/run-language-bench.sh compares
// it with the Lua twin's.
void BM_Script_Arith(benchmark::State& st) {
  Env env;
  auto code = env.Compile(kArith);
  double sum = 0;
  for (auto _ : st) benchmark::DoNotOptimize(sum = env.Run(*code));
  st.counters["checksum"] = sum;
}
void BM_Cpp_Arith(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(CppArith());
}
void BM_Script_Strings(benchmark::State& st) {
  Env env;
  auto code = env.Compile(kStrings);
  double sum = 0;
  for (auto _ : st) benchmark::DoNotOptimize(sum = env.Run(*code));
  st.counters["checksum"] = sum;
}
void BM_Cpp_Strings(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(CppStrings());
}
void BM_Script_Arrays(benchmark::State& st) {
  Env env;
  auto code = env.Compile(kArrays);
  double sum = 0;
  for (auto _ : st) benchmark::DoNotOptimize(sum = env.Run(*code));
  st.counters["checksum"] = sum;
}
void BM_Cpp_Arrays(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(CppArrays());
}
void BM_Script_Calls(benchmark::State& st) {
  Env env;
  env.Script("fib", kFib);
  env.Script("add", kAdd);
  auto code = env.Compile(kCalls);
  double sum = 0;
  for (auto _ : st) benchmark::DoNotOptimize(sum = env.Run(*code));
  st.counters["checksum"] = sum;
}
void BM_Cpp_Calls(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(CppCalls());
}
// Ids 100001+i match the indexing that FindInstance expects.
void BM_Script_Records(benchmark::State& st) {
  Env env;
  for (int i = 0; i < 10000; ++i)
    env.host.instances.push_back(std::make_unique<CPlainInstance>(100001 + i));
  auto init = env.Compile(kRecordInit);
  auto step = env.Compile(kRecordStep);
  auto sum = env.Compile(kRecordSum);
  double total = 0;
  for (auto _ : st) {
    // Resetting the seed gives every iteration the same starting records and so the same checksum.
    env.state.random_seed = 1;
    env.Run(*init);
    RValue r;
    // One run per record and step, as the runtime runs a step event for each instance.
    for (int s = 0; s < 1000; ++s)
      for (auto& inst : env.host.instances) bk::Run(env.state, inst.get(), inst.get(), *step, r);
    benchmark::DoNotOptimize(total = env.Run(*sum));
  }
  st.counters["checksum"] = total;
}
void BM_Cpp_Records(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(CppRecords());
}

// 6. Integer-valued arithmetic with mod, div and the bit operators.
const char* kBits =
    "var i, s; s = 0;"
    "for (i = 0; i < 3000000; i += 1) {"
    "  s = ((s * 3 + (i mod 7) + (i div 5)) & 65535) ^ ((i << 2) | (i >> 3));"
    "}"
    "return s;";

// 7. Nested loops over a 500 x 500 grid and over a million cells (40 rows of 25000, as an
// index stays below 32000).
const char* kGrid =
    "var i, j, k, r, s, b, c; s = 0;"
    "for (i = 0; i < 500; i += 1) for (j = 0; j < 500; j += 1) b[i, j] = i + j;"
    "for (i = 1; i < 500; i += 1) for (j = 1; j < 500; j += 1)"
    "  b[i, j] = (b[i - 1, j] + b[i, j - 1]) mod 1000;"
    "for (i = 0; i < 500; i += 1) for (j = 0; j < 500; j += 1) s += b[i, j];"
    "for (r = 0; r < 40; r += 1) for (k = 0; k < 25000; k += 1) c[r, k] = k + r;"
    "for (r = 0; r < 40; r += 1) for (k = 0; k < 25000; k += 1) s += c[r, k];"
    "return s;";

// 8. Recursive script calls: Fibonacci and a walk over a binary tree kept in arrays.
const char* kWalk =
    "var n; n = argument0; if (n < 0) return 0;"
    "return global.val[n] + walk(global.lt[n]) + walk(global.rt[n]);";
// The tree is stored heap-style: node n's children are 2n+1 and 2n+2, with -1 marking none, so
// walk(0) visits each of the 20000 nodes once. The walk sums to 206*4656 + 153 = 959289, and
// adding fib(27) = 196418 gives 196418 + 20*959289 = 19382198.
const char* kRecursion =
    "var i, s;"
    "for (i = 0; i < 20000; i += 1) {"
    "  global.val[i] = i mod 97;"
    "  if (2 * i + 1 < 20000) global.lt[i] = 2 * i + 1; else global.lt[i] = -1;"
    "  if (2 * i + 2 < 20000) global.rt[i] = 2 * i + 2; else global.rt[i] = -1;"
    "}"
    "s = fib(27); repeat (20) s += walk(0);"
    "return s;";

// 9. A script of four arguments called two million times.
const char* kAdd4 = "return argument0 + argument1 + argument2 - argument3;";
// Taking mod 999983 on every call keeps s bounded over the two million calls.
const char* kCalls4 =
    "var i, s; s = 0;"
    "for (i = 0; i < 2000000; i += 1) s = add4(s, i, 3, 2) mod 999983;"
    "return s;";

// 10. Variables of other instances: through `with` over an object (and `other` inside it)
// and through the dot with an instance id.
const char* kMembers =
    "var i, k, s; s = 0;"
    "for (i = 0; i < 20000; i += 1) {"
    "  with (0) { x += other.vx; other.total += y; }"
    "  k = 100001 + i mod 100;"
    "  s += k.x + k.y + other.bonus;"
    "}"
    "return s + total;";
// Sets vx and total on self and numbers the 100 instances n = 1..100 with x = n and y = 2n.
// Rerunning it each iteration undoes the previous iteration's changes to x and total, so the
// checksum repeats.
const char* kMembersInit =
    "var n; n = 0; vx = 3; total = 0; with (0) { n += 1; x = n; y = n * 2; }";

// 11. String building: numbers and separators appended, the length taken every round.
const char* kBuilding =
    "var i, s, t; s = ''; t = 0;"
    "for (i = 0; i < 300000; i += 1) {"
    "  s += string(i mod 1000) + ',';"
    "  if (string_length(s) > 10000) { t += string_length(s); s = ''; }"
    "}"
    "return t + string_length(s);";

// The same other is passed to every run, and the last result becomes the checksum.
void RunScript(benchmark::State& st, Env& env, const CCode& code,
               CScriptInstance* other = nullptr) {
  double sum = 0;
  for (auto _ : st) benchmark::DoNotOptimize(sum = env.Run(code, other));
  st.counters["checksum"] = sum;
}
void BM_Script_Bits(benchmark::State& st) {
  Env env;
  RunScript(st, env, *env.Compile(kBits));
}
void BM_Script_Grid(benchmark::State& st) {
  Env env;
  RunScript(st, env, *env.Compile(kGrid));
}
void BM_Script_Recursion(benchmark::State& st) {
  Env env;
  env.Script("fib", kFib);
  env.Script("walk", kWalk);
  RunScript(st, env, *env.Compile(kRecursion));
}
void BM_Script_Calls4(benchmark::State& st) {
  Env env;
  env.Script("add4", kAdd4);
  RunScript(st, env, *env.Compile(kCalls4));
}
// k cycles through 100001..100100, exactly the ids FindInstance resolves for these 100 instances.
void BM_Script_Members(benchmark::State& st) {
  Env env;
  for (int i = 0; i < 100; ++i)
    env.host.instances.push_back(std::make_unique<CPlainInstance>(100001 + i));
  // The extra instance with id 200000 is outside host.instances, so it is reached only as the
  // explicit other of each run.
  CPlainInstance other(200000);
  // other.bonus reads this value, 1, on every round of kMembers.
  other.variables.Set(VariableId(env.state, "bonus"), 0, RValue(1));
  auto init = env.Compile(kMembersInit);
  auto code = env.Compile(kMembers);
  double sum = 0;
  for (auto _ : st) {
    env.Run(*init);
    benchmark::DoNotOptimize(sum = env.Run(*code, &other));
  }
  st.counters["checksum"] = sum;
}
void BM_Script_Building(benchmark::State& st) {
  Env env;
  RunScript(st, env, *env.Compile(kBuilding));
}

}  // namespace

BENCHMARK(BM_Script_Arith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpp_Arith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Strings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpp_Strings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Arrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpp_Arrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Calls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpp_Calls)->Unit(benchmark::kMillisecond);
// Limited to two iterations because each one runs the step code 10000*1000 times.
BENCHMARK(BM_Script_Records)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Cpp_Records)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Script_Bits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Recursion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Calls4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Members)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Building)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
