// The headless video platform and the frames-per-second record shared by the drawing
// benchmarks: each benchmark stores its figure under a key, and the program's summary reads
// the figures back to print ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "platform/Platform_Video.h"

namespace bench {

// The offscreen OpenGL platform, or null with the benchmark skipped and the reason given.
inline std::unique_ptr<bk::CVideoPlatform> OpenVideo(benchmark::State& state) {
  bk::RPlatformOptions options;
  options.headless = true;
  std::string error;
  auto video = bk::open_video_platform(options, error);
  if (!video) state.SkipWithError(("no OpenGL: " + error).c_str());
  return video;
}

// The figures of this run by key.
inline std::map<std::string, double>& Results() {
  static std::map<std::string, double> results;
  return results;
}

// Frames per second over the time spent on the benchmark's iterations, as a counter and
// under the key.
inline void RecordFps(benchmark::State& state, const std::string& key,
                      std::chrono::steady_clock::duration spent) {
  const double seconds = std::chrono::duration<double>(spent).count();
  const double fps = seconds > 0 ? double(state.iterations()) / seconds : 0;
  state.counters["fps"] = fps;
  Results()[key] = fps;
}

}  // namespace bench
