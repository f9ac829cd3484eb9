// Packing and loading a project of many animated sprites: bkpack's work (reading the
// project's JSON and PNG files, computing masks, writing the game file) and the runner's
// load of the result, each in its own process for an honest peak memory, beside raw zlib
// deflating and inflating the same pixels in the same run.
// Usage: bench_pack [SPRITES [SIZE [IMAGES]]]   (default 2000 sprites of 64x64, 8 images)
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/Bench_Support.h"
#include "platform/Platform_Files.h"
#include "resources/Project_Format.h"

namespace {
namespace fs = std::filesystem;
using bench::Clock;
using bench::PeakKiB;
using bench::Seconds;

// A sub-image like drawn artwork: a shape on a transparent field, smooth colours with noise.
bk::TBitmap32 Image(int side, uint32_t seed) {
  // Seeding with the image's own number makes each sub-image reproducible; Game passes s * images
  // + i, so no two sub-images of a run share a seed.
  std::mt19937 random(seed);
  bk::TBitmap32 image(side, side);
  float c = (side - 1) / 2.0f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float dx = x - c, dy = y - c;
      // The disc's squared radius is c² times 0.7 to 0.925, picked by (seed >> 3) % 4; for side
      // 64, c is 31.5 and k = 0 gives about 694.6, a radius near 26.4. Pixels outside keep the
      // bitmap's constructed value.
      if (dx * dx + dy * dy > c * c * (0.7f + 0.3f * float((seed >> 3) % 4) / 4)) continue;
      uint8_t noise = uint8_t(random() & 7);
      // The uint8_t casts wrap, so red repeats every 64 columns and the seed added to green wraps
      // modulo 256.
      image.At(x, y) = bk::MakeBGRA(uint8_t(x * 4 + noise), uint8_t(y * 4 + seed),
                                    uint8_t((x ^ y) + noise), 255);
    }
  return image;
}

bk::GameFile Game(int sprites, int side, int images) {
  bk::GameFile game = bk::MinimalGame();
  for (int s = 0; s < sprites; ++s) {
    bk::CSprite sprite;
    sprite.origin_x = side / 2;
    sprite.origin_y = side / 2;
    for (int i = 0; i < images; ++i) sprite.images.push_back(Image(side, uint32_t(s * images + i)));
    // Masks are computed once, after every sub-image of the sprite is in place.
    sprite.ComputeMasks();
    game.resources.sprites.Add("spr_" + std::to_string(s), std::move(sprite));
  }
  return game;
}

// Runs in the child started with --pack; the write time is the total minus the read time taken
// before WriteGameFile.
int Pack(const char* project, const char* out) {
  auto start = Clock::now();
  bk::GameFile game;
  bk::ProjectBuild build;
  std::string error;
  if (!bk::ReadProject(project, game, build, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  double read = Seconds(start);
  std::vector<uint8_t> file = bk::WriteGameFile(game, {});
  bk::WriteWholeFile(out,
                     std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  std::printf(
      "bkpack: %.3f s (project read %.3f s, game file written %.3f s), file %.1f MB, peak %.1f "
      "MB\n",
      Seconds(start), read, Seconds(start) - read, file.size() / 1e6, PeakKiB() / 1024.0);
  return 0;
}

// Runs in the child started with --load, so its peak memory covers only reading and parsing the
// packed file.
int Load(const char* path) {
  auto start = Clock::now();
  std::optional<std::string> bytes = bk::ReadWholeFile(path);
  if (!bytes) return 1;
  bk::CStream file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  bytes.reset();
  bk::GameFile game;
  bk::ReadResult result = bk::ReadGameFile(file, game);
  std::printf("load: %.3f s (result %d), peak %.1f MB\n", Seconds(start), int(result),
              PeakKiB() / 1024.0);
  return result == bk::ReadResult::kOk ? 0 : 1;
}

// Flushing first keeps the parent's pending output ahead of the child's; the child re-executes
// this program through /proc/self/exe, exits with 127 through _exit if exec fails, and waitpid
// makes the runs strictly one after another.
void RunChild(const char* self, const char* mode, const std::string& a, const std::string& b) {
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    execl("/proc/self/exe", self, mode, a.c_str(), b.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly three arguments after a mode flag select a child run; any other count is a normal
  // benchmark run.
  if (argc == 4 && std::strcmp(argv[1], "--pack") == 0) return Pack(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0) return Load(argv[2]);
  int sprites = argc > 1 ? std::stoi(argv[1]) : 2000;
  int side = argc > 2 ? std::stoi(argv[2]) : 64;
  int images = argc > 3 ? std::stoi(argv[3]) : 8;

  auto start = Clock::now();
  bk::GameFile game = Game(sprites, side, images);
  // The pixel figure is sprites × images × side² × 4 bytes: the defaults give 2000 × 8 × 64 × 64 ×
  // 4, about 262.1 MB.
  std::printf("%d sprites of %dx%d with %d images: %.1f MB of pixels, made in %.3f s\n", sprites,
              side, side, images, double(sprites) * images * side * side * 4 / 1e6, Seconds(start));

  // The folder is named by process id and emptied first, so leftovers of an earlier run with the
  // same id cannot mix in.
  fs::path dir = bk::SystemTempFolder() / ("bench_pack_" + std::to_string(getpid()));
  fs::remove_all(dir);
  start = Clock::now();
  std::string error;
  if (!bk::WriteProject(dir / "project", game, {}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("project written (as bkdump does) in %.3f s\n", Seconds(start));

  // Raw zlib over the same pixels, one image at a time.
  std::vector<uint8_t> out(size_t(side) * side * 4 + 1024);
  double deflate_time = 0, inflate_time = 0;
  size_t packed_total = 0;
  for (int s = 0; s < game.resources.sprites.Count(); ++s) {
    for (const bk::TBitmap32& image : game.resources.sprites.Get(s)->images) {
      const uint8_t* raw = reinterpret_cast<const uint8_t*>(image.pixels.data());
      size_t raw_size = image.pixels.size() * 4;
      auto t = Clock::now();
      std::vector<uint8_t> packed = bk::DeflateZlib({raw, raw_size}, 6);
      deflate_time += Seconds(t);
      packed_total += packed.size();
      t = Clock::now();
      // uncompress overwrites out_size with the bytes produced, so it is reset to the buffer's
      // capacity for every image.
      uLongf out_size = out.size();
      uncompress(out.data(), &out_size, packed.data(), uLong(packed.size()));
      inflate_time += Seconds(t);
    }
  }
  std::printf("raw zlib on the same pixels: deflate %.3f s, inflate %.3f s, %.1f MB packed\n",
              deflate_time, inflate_time, packed_total / 1e6);
  // Dropping the generated game releases its pixels in this process before the children run.
  game = bk::GameFile();

  std::string game_path = (dir / "game.bin").string();
  // Pack must finish first, since Load reads the game file it writes; RunChild's wait ensures
  // that.
  RunChild(argv[0], "--pack", (dir / "project").string(), game_path);
  RunChild(argv[0], "--load", game_path, "");
  fs::remove_all(dir);
  return 0;
}
