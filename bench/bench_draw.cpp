// Sprite drawing throughput, headless: N sprites of 32×32 from four textures per frame, with
// and without rotation, through the engine's drawing path and through a minimal instanced
// OpenGL blitter written here as the limit. Prints frames per second and the ratio.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bench_Support.h"
#include "Bench_Video.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Video.h"

namespace {

using namespace bk;

// Four 32×32 textures drawn onto a 640×480 target.
constexpr int kWidth = 640, kHeight = 480, kTextures = 4, kSize = 32;

struct RSprite {
  float x, y, angle;
  int texture;  // 0..3, grouped: the sprites of one texture come one after another
};

// i * kTextures / n groups the textures: for n = 1000, sprites 0–249 use texture 0, 250–499
// texture 1, and so on, which is what the blitter's per-texture counts rely on.
std::vector<RSprite> make_sprites(int n, bool rotate) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> px(0, kWidth), py(0, kHeight), pa(0, 360);
  std::vector<RSprite> sprites(n);
  for (int i = 0; i < n; ++i)
    sprites[i] = {px(rng), py(rng), rotate ? pa(rng) : 0.0f, i * kTextures / n};
  return sprites;
}

TBitmap32 sprite_image(int k) {
  TBitmap32 b(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // 225 is 15², so each image is a disc of radius 15 centred on (16, 16), and the corners are
      // transparent (0).
      const bool inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 225;
      // x * 8 and y * 8 stay below 256 for coordinates up to 31, so the gradient channels never
      // wrap.
      b.At(x, y) = inside ? MakeBGRA(uint8_t(60 * k + 40), uint8_t(x * 8), uint8_t(y * 8), 255) : 0;
    }
  return b;
}

// For example "engine rotated 10000"; main rebuilds the same keys to pair each engine figure with
// its blitter figure.
std::string key_of(const char* kind, int n, bool rotate) {
  return std::string(kind) + (rotate ? " rotated " : " plain ") + std::to_string(n);
}

// The engine's path: texture table, image drawing, batching device.
void BM_EngineSprites(benchmark::State& state) {
  const int n = int(state.range(0));
  // The second argument is 0 or 1 and selects the rotated path.
  const bool rotate = state.range(1) != 0;
  auto video = bench::OpenVideo(state);
  if (!video) return;
  CGraphicsDevice device;
  device.init_device(video->device.get(), nullptr, kWidth, kHeight, false);
  CTextureTable textures(device);
  std::array<int, kTextures> ids{};
  for (int k = 0; k < kTextures; ++k) ids[k] = textures.texture_from_bitmap(sprite_image(k));
  const auto sprites = make_sprites(n, rotate);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    device.clear(0x303030);
    for (const RSprite& s : sprites) {
      // A strip of the one texture id of this sprite, built anew for each sprite.
      const RImageStrip strip{std::span<const int>(&ids[s.texture], 1), kSize, kSize, 16, 16};
      // Drawn with scale 1, 1, colour 0xFFFFFF and alpha 1, so only the angle differs from the
      // plain path.
      if (rotate)
        draw_image_ext(textures, strip, 0, s.x, s.y, 1, 1, s.angle, 0xFFFFFF, 1);
      else
        draw_image(textures, strip, 0, s.x, s.y);
    }
    benchmark::DoNotOptimize(device.get_pixel(0, 0));  // waits for the frame
  }
  bench::RecordFps(state, key_of("engine", n, rotate), std::chrono::steady_clock::now() - start);
}

// The limit: the instanced blitter of the benchmark support.
void BM_InstancedBlitter(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool rotate = state.range(1) != 0;
  auto video = bench::OpenVideo(state);
  if (!video) return;
  std::vector<TBitmap32> images;
  std::vector<const uint32_t*> pixels;
  for (int k = 0; k < kTextures; ++k) images.push_back(sprite_image(k));
  for (const TBitmap32& image : images) pixels.push_back(image.pixels.data());
  bench::CInstancedBlitter blitter;
  if (!blitter.Open(kWidth, kHeight, kSize, pixels)) {
    state.SkipWithError("OpenGL entry points missing");
    return;
  }
  const auto sprites = make_sprites(n, rotate);
  // Counted from the grouping in make_sprites; with n divisible by four, each count is n / 4.
  std::vector<int> counts(kTextures, 0);
  for (const RSprite& s : sprites) ++counts[size_t(s.texture)];
  std::vector<float> data(size_t(n) * 3);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Repacking inside the timed loop makes the blitter pay a per-frame copy of every sprite, as
    // the engine path does.
    for (int i = 0; i < n; ++i) {
      data[size_t(i) * 3] = sprites[i].x;
      data[size_t(i) * 3 + 1] = sprites[i].y;
      data[size_t(i) * 3 + 2] = sprites[i].angle;
    }
    benchmark::DoNotOptimize(blitter.Frame(data, counts));
  }
  bench::RecordFps(state, key_of("blitter", n, rotate), std::chrono::steady_clock::now() - start);
}

// Six runs: 1000, 10000 and 50000 sprites, each plain and rotated.
void arguments(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 10000, 50000})
    for (int rotate : {0, 1}) b->Args({n, rotate});
  b->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

BENCHMARK(BM_EngineSprites)->Apply(arguments);
BENCHMARK(BM_InstancedBlitter)->Apply(arguments);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nframes per second, engine / instanced blitter:\n");
  // A missing figure reads as 0, and a blitter figure of 0 prints a ratio of 0.
  for (int n : {1000, 10000, 50000})
    for (bool rotate : {false, true}) {
      const double e = bench::Results()[key_of("engine", n, rotate)],
                   b = bench::Results()[key_of("blitter", n, rotate)];
      std::printf("  %6d sprites %-8s engine %8.1f  blitter %8.1f  ratio %.2f\n", n,
                  rotate ? "rotated" : "plain", e, b, b > 0 ? e / b : 0.0);
    }
  return 0;
}
