// File functions against the same work in plain C++ stdio, in one run: 100000 lines of
// reals written with file_text_write_real and read back with file_text_read_real (each
// write flushed, as the functions do), and 10000 INI writes then 10000 reads (each write
// putting the whole file on disk, as the INI functions do). Prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "runtime/Run_Main.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"
#include "system/System_Family.h"

namespace {
namespace fs = std::filesystem;

// Lines written and then read back by each text benchmark.
constexpr int kLines = 100000;
// INI writes, and the same number of INI reads, per INI benchmark.
constexpr int kIniOps = 10000;

// The runtime comes first, then the system family that wraps it. Registering the family's
// functions into state is what makes the file_text_* and ini_* calls compile.
struct Game {
  bk::GameFile game = bk::MinimalGame();
  bk::ScriptState state;
  std::unique_ptr<bk::CRuntime> runtime;
  std::unique_ptr<bk::CSystemFamily> family;
  Game() {
    runtime = std::make_unique<bk::CRuntime>(game, state);
    family = std::make_unique<bk::CSystemFamily>(
        *runtime, bk::RSystemOptions{}, std::make_unique<bk::platform::CRegistry>("registry"));
    bk::RegisterSystemFunctions(state, family.get());
  }
  // Unlike the other benchmarks' Run, a failure here only prints the error. It does not abort, so
  // the returned real is whatever result holds after the failure.
  double Run(const std::string& text) {
    bk::CCode code(text, false);
    bk::RValue result;
    if (!code.Compile(state) || !bk::Run(state, runtime->TemporaryRunInstance(),
                                         runtime->TemporaryRunInstance(), code, result))
      std::fprintf(stderr, "bench_files: %s\n", state.error.text.c_str());
    return result.Real();
  }
};

// Built once and shared by both script benchmarks.
Game& TheGame() {
  static Game game;
  return game;
}

// The checksum is the sum of i*0.25-7 over i from 0 to 99999: 0.25*4999950000 - 700000 =
// 1249287500.
void BM_TextReals_Functions(benchmark::State& s) {
  const std::string code =
      "f = file_text_open_write('reals.txt'); for (i = 0; i < " + std::to_string(kLines) +
      "; i += 1) { file_text_write_real(f, i * 0.25 - 7); file_text_writeln(f); }"
      "file_text_close(f); f = file_text_open_read('reals.txt'); t = 0;"
      "for (i = 0; i < " +
      std::to_string(kLines) +
      "; i += 1) { t += file_text_read_real(f); file_text_readln(f); } file_text_close(f); return "
      "t";
  for (auto _ : s) benchmark::DoNotOptimize(TheGame().Run(code));
}

// Mirrors the script's output: a leading space, six decimals and CRLF, with a flush after the
// value and again after the line end. The read loop stops early if fscanf fails to parse a value.
void BM_TextReals_Stdio(benchmark::State& s) {
  for (auto _ : s) {
    std::FILE* f = std::fopen("reals_c.txt", "wb");
    for (int i = 0; i < kLines; ++i) {
      std::fprintf(f, " %.6f", i * 0.25 - 7);
      std::fflush(f);
      std::fputs("\r\n", f);
      std::fflush(f);
    }
    std::fclose(f);
    f = std::fopen("reals_c.txt", "rb");
    double t = 0, v = 0;
    for (int i = 0; i < kLines && std::fscanf(f, "%lf", &v) == 1; ++i) t += v;
    std::fclose(f);
    benchmark::DoNotOptimize(t);
  }
}

// i mod 100 fixes i mod 10, so there are only 100 distinct section and key pairs, each written 100
// times. Every read gets the last value written, 9900+(i mod 100), so t = 10000*9900 + 100*4950 =
// 99495000.
void BM_Ini_Functions(benchmark::State& s) {
  const std::string n = std::to_string(kIniOps);
  const std::string code =
      "ini_open('bench.ini'); for (i = 0; i < " + n +
      "; i += 1) ini_write_real('s' + string(i mod 10), 'k' + string(i mod 100), i); t = 0;"
      "for (i = 0; i < " +
      n +
      "; i += 1) t += ini_read_real('s' + string(i mod 10), 'k' + "
      "string(i mod 100), 0); ini_close(); return t";
  for (auto _ : s) {
    // Removing the file makes each iteration start from an empty INI rather than from the previous
    // iteration's keys.
    fs::remove("bench.ini");
    benchmark::DoNotOptimize(TheGame().Run(code));
  }
}

// The whole map is rewritten to disk after every single write, to match the INI functions.
// std::map keeps sections and keys in sorted order.
void BM_Ini_Stdio(benchmark::State& s) {
  for (auto _ : s) {
    std::map<std::string, std::map<std::string, std::string>> ini;
    for (int i = 0; i < kIniOps; ++i) {
      ini["s" + std::to_string(i % 10)]["k" + std::to_string(i % 100)] = std::to_string(i);
      std::FILE* f = std::fopen("bench_c.ini", "wb");
      for (const auto& [section, keys] : ini) {
        std::fprintf(f, "[%s]\r\n", section.c_str());
        for (const auto& [key, value] : keys)
          std::fprintf(f, "%s=%s\r\n", key.c_str(), value.c_str());
      }
      std::fclose(f);
    }
    double t = 0;
    for (int i = 0; i < kIniOps; ++i)
      t += std::stod(ini["s" + std::to_string(i % 10)]["k" + std::to_string(i % 100)]);
    benchmark::DoNotOptimize(t);
  }
}

// With a fixed iteration count, the Google Benchmark name gains a "/iterations:N" suffix, and main
// looks the times up by exactly those names.
BENCHMARK(BM_TextReals_Functions)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextReals_Stdio)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ini_Functions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ini_Stdio)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps each benchmark's time per iteration, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Adjusted real time per iteration, keyed by full benchmark name.
  std::map<std::string, double> seconds;
  // Records the times first, then passes the runs on so the normal table still prints.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The folder is named after the process id so that simultaneous runs do not share files. Every
  // relative path used by the benchmarks then lands inside it.
  const fs::path work = fs::temp_directory_path() / ("bench_files_" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] yields 0 for a name that never ran (for example when filtered out), and the a > 0
  // && b > 0 test then skips that ratio.
  auto ratio = [&](const char* ours, const char* base) {
    const double a = reporter.seconds[ours], b = reporter.seconds[base];
    if (a > 0 && b > 0) std::printf("%-24s %.2f x stdio (goal: within 3)\n", ours, a / b);
  };
  ratio("BM_TextReals_Functions/iterations:3", "BM_TextReals_Stdio/iterations:3");
  ratio("BM_Ini_Functions/iterations:1", "BM_Ini_Stdio/iterations:1");
  // Leaves the work folder before removing it.
  fs::current_path("/");
  fs::remove_all(work);
  return 0;
}
