// Room frames, headless: 5000 tiles and 5000 instances of four objects drawn through two
// views side by side, each frame a whole step of the game loop with its drawing, beside the
// instanced blitter drawing as many sprites of the same size on the screen as the frame has
// quads (every instance once per view, every tile once). Prints frames per second and the
// ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bench_Support.h"
#include "Bench_Video.h"
#include "graphics/Graphics_Main.h"
#include "platform/Platform_Video.h"
#include "resources/Game_File.h"
#include "runtime/Run_FrontEnd.h"
#include "runtime/Run_Main.h"
#include "script/Script_State.h"

namespace {

constexpr int kTiles = 5000, kInstances = 5000, kObjects = 4, kSize = 32;
constexpr int kRoomWidth = 1280, kRoomHeight = 960;
constexpr int kQuadsPerFrame = kTiles + 2 * kInstances;

bk::TBitmap32 Picture(int w, int h, int k) {
  bk::TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.At(x, y) = bk::MakeBGRA(uint8_t(60 * k + 40), uint8_t(x * 8), uint8_t(y * 8), 255);
  return b;
}

// Tiles from one 128 × 128 tile set far behind, four objects with a sprite each in front;
// view 0 shows the left half of the room in the left half of a 640 × 480 region, view 1 the
// right half in the right half.
bk::GameFile RoomGame() {
  bk::GameFile game = bk::MinimalGame();
  game.settings.DisplayErrors = false;
  bk::GameResources& res = game.resources;
  bk::CBackground set;
  set.image = Picture(128, 128, 0);
  res.backgrounds.Add("tiles", set);
  for (int k = 0; k < kObjects; ++k) {
    bk::CSprite s;
    s.origin_x = s.origin_y = kSize / 2;
    s.images.push_back(Picture(kSize, kSize, k + 1));
    s.ComputeMasks();
    res.sprites.Add("spr" + std::to_string(k), s);
    bk::CObject o;
    o.sprite = k;
    o.depth = -10 * k;
    res.objects.Add("obj" + std::to_string(k), o);
  }
  bk::CRoom& room = *res.rooms.Get(0);
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  room.speed = 1000;
  room.views_enabled = true;
  for (int v = 0; v < 2; ++v) {
    bk::CView& view = room.views[size_t(v)];
    view.visible = true;
    view.view_x = v * kRoomWidth / 2;
    view.view_y = 0;
    view.view_width = kRoomWidth / 2;
    view.view_height = kRoomHeight;
    view.port_x = v * 320;
    view.port_y = 0;
    view.port_width = 320;
    view.port_height = 480;
  }
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> px(0, kRoomWidth - kSize), py(0, kRoomHeight - kSize),
      part(0, 3);
  for (int i = 0; i < kTiles; ++i) {
    bk::RTile t;
    t.x = px(rng);
    t.y = py(rng);
    t.background = 0;
    t.left = part(rng) * kSize;
    t.top = part(rng) * kSize;
    t.width = t.height = kSize;
    t.depth = 1000000;
    t.id = 10000001 + i;
    room.tiles.push_back(t);
  }
  for (int i = 0; i < kInstances; ++i)
    room.instances.push_back(
        bk::RRoomInstance{double(px(rng)), double(py(rng)), i % kObjects, 100001 + i, ""});
  room.BuildObjectTables(res.objects);
  return game;
}

void BM_RoomFrame(benchmark::State& state) {
  bk::GameFile game = RoomGame();
  bk::ScriptState script;
  bk::RRuntimeOptions options;
  options.seed = 1;
  bk::CRuntime rt(game, script, options);
  rt.output = [](const std::string&) {};
  std::string error;
  auto graphics =
      bk::CDisplayFrontEnd::OpenGraphics(bk::RDisplaySettings{}, "bench", true, true, error);
  if (!graphics) {
    state.SkipWithError(("no drawing device: " + error).c_str());
    return;
  }
  bk::CHeadlessFrontEnd display(std::move(graphics));
  rt.SetFrontEnd(&display);
  if (!rt.PrepareCode()) {
    state.SkipWithError("the game does not compile");
    return;
  }
  rt.StartGame();
  bk::CGraphics& g = *display.Graphics();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    rt.RunStep();
    benchmark::DoNotOptimize(g.device.get_pixel(0, 0));  // waits for the frame
  }
  bench::RecordFps(state, "room", std::chrono::steady_clock::now() - start);
  rt.EndGame();
}

void BM_BlitterLimit(benchmark::State& state) {
  auto video = bench::OpenVideo(state);
  if (!video) return;
  std::vector<bk::TBitmap32> images;
  std::vector<const uint32_t*> pixels;
  // The views show the room at half its size, so on the screen every quad is 16 × 16.
  constexpr int kOnScreen = kSize / 2;
  for (int k = 0; k <= kObjects; ++k) images.push_back(Picture(kOnScreen, kOnScreen, k));
  for (const bk::TBitmap32& image : images) pixels.push_back(image.pixels.data());
  bench::CInstancedBlitter blitter;
  if (!blitter.Open(640, 480, kOnScreen, pixels)) {
    state.SkipWithError("OpenGL entry points missing");
    return;
  }
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> px(0, 640), py(0, 480);
  std::vector<float> data;
  for (int i = 0; i < kQuadsPerFrame; ++i) data.insert(data.end(), {px(rng), py(rng), 0.0f});
  // The tiles first with the tile set, then the instances object by object.
  std::vector<int> counts{kTiles};
  for (int k = 0; k < kObjects; ++k) counts.push_back(2 * kInstances / kObjects);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(blitter.Frame(data, counts));
  bench::RecordFps(state, "blitter", std::chrono::steady_clock::now() - start);
}

BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BlitterLimit)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double room = bench::Results()["room"], blitter = bench::Results()["blitter"];
  std::printf("\n%d tiles and %d instances through two views (%d quads a frame):\n", kTiles,
              kInstances, kQuadsPerFrame);
  std::printf("  room frames %8.1f fps   instanced blitter %8.1f fps   ratio %.2f\n", room, blitter,
              blitter > 0 ? room / blitter : 0.0);
  return 0;
}
