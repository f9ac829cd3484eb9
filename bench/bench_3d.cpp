// 3-D model drawing, headless: a model of 100000 triangles drawn 10 times a frame under one
// directional and one point light with fog, against the instanced blitter of the benchmark
// support drawing the same number of triangles (as quads of two) per frame. Prints frames per
// second and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bench_Support.h"
#include "Bench_Video.h"
#include "graphics/Graphics_3D_Model.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Matrix.h"
#include "platform/Platform_Video.h"

namespace {

using namespace bk;

// Each model frame is 100000 triangles drawn 10 times, so 1,000,000 triangles; kSize is only the
// side of the blitter's square sprite.
constexpr int kWidth = 640, kHeight = 480, kTriangles = 100000, kDraws = 10, kSize = 8;

// Small triangles with normals scattered over the view, in one triangle-list primitive.
std::vector<RModelRecord> model_records() {
  // A fixed seed gives every run the same model, so runs can be compared.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> px(0, kWidth), py(0, kHeight), pz(0, 200), d(-4, 4);
  std::vector<RModelRecord> records;
  RModelRecord r;
  for (int t = 0; t < kTriangles; ++t) {
    // Every 10000 triangles the open primitive is closed and a new one is begun with the value 4,
    // giving ten primitives of 30000 vertices each.
    if (t % 10000 == 0) {
      // On the first pass t is 0, so no end record comes before the first begin.
      if (t) records.push_back(RModelRecord{kModelEnd, {}});
      records.push_back(RModelRecord{kModelBegin, {4}});
    }
    // One random centre per triangle; its three vertices are each moved by up to 4 in x and y,
    // keep the same z and share the normal (0, 0, -1).
    const double x = px(rng), y = py(rng), z = pz(rng);
    for (int k = 0; k < 3; ++k) {
      r.kind = kModelVertexNormal;
      r.values = {x + d(rng), y + d(rng), z, 0, 0, -1};
      records.push_back(r);
    }
  }
  // Closes the last primitive, which the loop never closes itself.
  records.push_back(RModelRecord{kModelEnd, {}});
  return records;
}

void BM_ModelLitFogged(benchmark::State& state) {
  auto video = bench::OpenVideo(state);
  if (!video) return;
  CGraphicsDevice device;
  device.init_device(video->device.get(), nullptr, kWidth, kHeight, false);
  device.set_mode_3d(true);
  device.set_hidden(true);
  device.set_view_projection(0, 0, kWidth, kHeight, 0);
  device.set_lighting(true);
  RDeviceLight sun;
  sun.z = 1;
  sun.r = sun.g = sun.b = 0.7f;
  device.define_light(0, sun);
  device.enable_light(0, true);
  RDeviceLight lamp;
  lamp.point = true;
  lamp.x = 320;
  lamp.y = 240;
  lamp.z = -100;
  lamp.range = 800;
  // With a range of 800, this sets attenuation1 to 0.005.
  lamp.attenuation1 = 4 / lamp.range;
  lamp.r = lamp.g = lamp.b = 1;
  device.define_light(1, lamp);
  device.enable_light(1, true);
  device.set_fog(true, 0x808080, 600, 900);
  C3DModel model;
  model.set_records(model_records());
  // The clock starts before the loop, so RecordFps divides the iteration count by the time of all
  // iterations together.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    device.clear(0x303030);
    // The second argument takes the values 0, 2, …, 18 over the ten draws of one frame.
    for (int i = 0; i < kDraws; ++i) model.draw(device, i * 2, 0, 0, 0, 0xFFFFFFFFu);
    benchmark::DoNotOptimize(device.get_pixel(0, 0));  // waits for the frame
  }
  bench::RecordFps(state, "model", std::chrono::steady_clock::now() - start);
  state.counters["draw_calls"] = double(video->device->draw_calls());
  model.release(video->device.get());
}

// The same number of triangles as quads of the instanced blitter.
void BM_InstancedBlitter(benchmark::State& state) {
  auto video = bench::OpenVideo(state);
  if (!video) return;
  TBitmap32 image(kSize, kSize, 0xFFFFFFFFu);
  bench::CInstancedBlitter blitter;
  if (!blitter.Open(kWidth, kHeight, kSize, {image.pixels.data()})) {
    state.SkipWithError("OpenGL entry points missing");
    return;
  }
  // 100000 × 10 / 2 = 500000 quads, two triangles each, matching the 1,000,000 triangles of one
  // model frame.
  const int n = kTriangles * kDraws / 2;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> px(0, kWidth), py(0, kHeight);
  std::vector<float> data(size_t(n) * 3);
  for (int i = 0; i < n; ++i) {
    data[size_t(i) * 3] = px(rng);
    data[size_t(i) * 3 + 1] = py(rng);
    // The angle is 0, so no quad is turned.
    data[size_t(i) * 3 + 2] = 0;
  }
  // A single count covers every quad, so each frame makes one instanced draw with the one texture.
  const std::vector<int> counts{n};
  const auto start = std::chrono::steady_clock::now();
  // The data never changes, but Frame uploads it again on every call.
  for (auto _ : state) benchmark::DoNotOptimize(blitter.Frame(data, counts));
  bench::RecordFps(state, "blitter", std::chrono::steady_clock::now() - start);
}

BENCHMARK(BM_ModelLitFogged)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_InstancedBlitter)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // operator[] yields 0 for a key that was never recorded, for example after a skipped benchmark,
  // so the ratio is printed only when both runs stored a figure.
  const double model = bench::Results()["model"], blitter = bench::Results()["blitter"];
  if (model > 0 && blitter > 0)
    std::printf("\n3-D model frame / blitter frame (same triangles): %.2f (goal >= 0.5)\n",
                model / blitter);
  return 0;
}
