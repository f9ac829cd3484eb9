// Particle systems, headless: 100000 live particles with gravity, a colour change over their
// life and a secondary type made at their death, kept at that number by a stream. The update
// alone, and the update plus drawing on the offscreen device, against the instanced blitter
// drawing the same number of quads in the same run. Prints milliseconds per update, frames
// per second and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Bench_Support.h"
#include "Bench_Video.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "particles/Particle_Draw.h"
#include "particles/Particle_Form.h"
#include "particles/Particle_Main.h"
#include "platform/Platform_Video.h"
#include "resources/Resource_Slot.h"
#include "resources/Sprite_Class.h"
#include "script/Script_State.h"

namespace {

using namespace bk;

constexpr int kWidth = 640, kHeight = 480, kLive = 100000, kLife = 100;

// A system at its steady state: kLive particles of a type that lives kLife steps, with
// gravity and a two-colour change, each dying one leaving a short-lived particle behind.
struct RScene {
  ScriptState random;
  CParticles world{random};
  RParticleSystem* system = nullptr;

  RScene() {
    random.random_seed = 7;
    const int main = create_in(world.types), spark = create_in(world.types);
    RParticleType& t = world.types[size_t(main)];
    t.shape = 8;
    t.size_min = 0.1, t.size_max = 0.3;
    t.life_min = t.life_max = kLife;
    t.speed_min = 1, t.speed_max = 4;
    t.dir_min = 0, t.dir_max = 360;
    t.grav_amount = 0.05;
    t.color_mode = 1;
    t.color_params[0] = 0x0000FF;
    t.color_params[1] = 0xFF0000;
    t.alpha1 = 1, t.alpha2 = 0.8, t.alpha3 = 0;
    t.death_type = spark;
    t.death_number = 1;
    RParticleType& s = world.types[size_t(spark)];
    s.shape = 9;
    s.life_min = s.life_max = 3;
    s.size_min = s.size_max = 0.2;
    system = &world.systems[size_t(create_in(world.systems))];
    const int e = create_in(system->emitters);
    system->emitters[size_t(e)] = REmitter{true, kLive / kLife, 200, 440, 140, 340, 1, 1, main};
    for (int i = 0; i < kLife + 5; ++i) world.Update(*system);
  }
};

void BM_ParticleUpdate(benchmark::State& state) {
  RScene scene;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) scene.world.Update(*scene.system);
  const double seconds = bench::Seconds(start);
  bench::Results()["update ms"] = seconds * 1000 / double(state.iterations());
  bench::Results()["live"] = double(scene.system->particles.size());
  state.counters["particles"] = double(scene.system->particles.size());
}

void BM_ParticleUpdateAndDraw(benchmark::State& state) {
  auto video = bench::OpenVideo(state);
  if (!video) return;
  CGraphicsDevice device;
  device.init_device(video->device.get(), nullptr, kWidth, kHeight, false);
  device.set_view_projection(0, 0, kWidth, kHeight, 0);
  CTextureTable textures(device);
  ResourceTable<CSprite> sprites;
  CParticleDrawer drawer;
  RScene scene;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    device.clear(0x303030);
    scene.world.Update(*scene.system);
    drawer.Draw(*scene.system, scene.world, device, textures, sprites);
    benchmark::DoNotOptimize(device.get_pixel(0, 0));  // waits for the frame
  }
  const double seconds = bench::Seconds(start);
  bench::Results()["particles fps"] = double(state.iterations()) / seconds;
  bench::Results()["drawn"] = double(scene.system->particles.size());
}

// The same number of quads through the instanced blitter, at the particles' mean size (a
// quarter of the 64 × 64 shape, as the sizes 0.1 to 0.3 give) with the flare's mask.
void BM_ParticleBlitter(benchmark::State& state) {
  auto video = bench::OpenVideo(state);
  if (!video) return;
  RScene scene;
  const int n = int(scene.system->particles.size());
  constexpr int kQuad = 13;
  std::vector<uint32_t> image(size_t(kQuad * kQuad));
  const std::vector<uint8_t>& mask = particle_shape_masks()[8];
  for (int y = 0; y < kQuad; ++y)
    for (int x = 0; x < kQuad; ++x)
      image[size_t(y * kQuad + x)] =
          uint32_t(mask[size_t(y * kShapeSize / kQuad * kShapeSize + x * kShapeSize / kQuad)])
              << 24 |
          0xFFFFFFu;
  bench::CInstancedBlitter blitter;
  if (!blitter.Open(kWidth, kHeight, kQuad, {image.data()})) {
    state.SkipWithError("OpenGL entry points missing");
    return;
  }
  std::vector<float> data(size_t(n) * 3);
  const std::vector<int> counts{n};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      const RParticle& p = scene.system->particles[size_t(i)];
      data[size_t(i) * 3] = float(p.x);
      data[size_t(i) * 3 + 1] = float(p.y);
      data[size_t(i) * 3 + 2] = float(p.angle);
    }
    benchmark::DoNotOptimize(blitter.Frame(data, counts));
  }
  bench::Results()["blitter fps"] = double(state.iterations()) / bench::Seconds(start);
}

BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ParticleUpdateAndDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ParticleBlitter)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& r = bench::Results();
  std::printf("\n%.0f live particles: update %.2f ms a step\n", r["live"], r["update ms"]);
  std::printf("update and drawing %.1f frames/s, blitter %.1f frames/s (same quads), ratio %.2f\n",
              r["particles fps"], r["blitter fps"],
              r["blitter fps"] > 0 ? r["particles fps"] / r["blitter fps"] : 0.0);
  return 0;
}
