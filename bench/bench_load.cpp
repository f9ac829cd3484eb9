// Loading a large game file whose sections are mostly compressed image data: the whole
// load beside raw zlib inflating the same streams, unscrambling alone, and peak memory.
// Usage: bench_load [SIZE_MB]   (default 200)
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "bench/Bench_Support.h"
#include "platform/Platform_Files.h"
#include "resources/Game_File.h"

namespace {
using bench::Clock;
using bench::PeakKiB;
using bench::Seconds;

using bench::CpuSeconds;
using bench::ThreadSeconds;

// The load may read records on several threads: its CPU time is the whole process's.
double ProcessSeconds() {
  return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// A background record: version 710 and one stored bitmap of 256x256 pixels of smooth colour
// with noise, which compresses about as well as drawn artwork does.
constexpr int kSide = 256;
std::vector<uint8_t> BackgroundSlot(uint32_t seed) {
  std::mt19937 random(seed);
  bk::CStream pixels;
  std::vector<uint8_t>& p = pixels.Bytes();
  p.reserve(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t noise = uint8_t(random() & 7);
      p.push_back(uint8_t(x + noise));
      p.push_back(uint8_t(y + seed));
      p.push_back(uint8_t((x ^ y) + noise));
      p.push_back(255);
    }
  bk::CStream slot;
  slot.WriteBoolean(true);
  slot.WriteString("background" + std::to_string(seed));
  slot.WriteInteger(710);
  slot.WriteInteger(800);
  slot.WriteInteger(kSide);
  slot.WriteInteger(kSide);
  slot.WriteStream(pixels);
  return slot.Release();
}

// The whole body, section by section, with every section but the backgrounds empty.
std::vector<uint8_t> Body(const std::vector<std::vector<uint8_t>>& packed, size_t count) {
  bk::CStream b;
  b.WriteInteger(0);      // padding
  b.WriteBoolean(false);  // unused flag
  b.WriteInteger(1);      // game id
  b.WriteBytes(std::string(16, '\0').data(), 16);
  b.WriteInteger(700);  // extension packages
  b.WriteInteger(0);
  for (int i = 0; i < 4; ++i) {  // triggers, constants, sounds, sprites
    b.WriteInteger(800);
    b.WriteInteger(0);
  }
  b.WriteInteger(800);  // backgrounds
  b.WriteInteger(int32_t(count));
  for (size_t i = 0; i < count; ++i) {
    const std::vector<uint8_t>& stream = packed[i % packed.size()];
    b.WriteInteger(int32_t(stream.size()));
    b.WriteBytes(stream.data(), stream.size());
  }
  for (int i = 0; i < 5; ++i) {  // paths, scripts, fonts, time lines, objects
    b.WriteInteger(800);
    b.WriteInteger(0);
  }
  b.WriteInteger(800);  // rooms: one empty room
  b.WriteInteger(1);
  {
    bk::CStream room;
    room.WriteBoolean(true);
    room.WriteString("room0");
    room.WriteInteger(541);
    room.WriteString("");
    for (int32_t v : {640, 480, 30}) room.WriteInteger(v);
    room.WriteBoolean(false);
    room.WriteInteger(0);
    room.WriteBoolean(true);
    room.WriteString("");
    room.WriteInteger(8);
    for (int i = 0; i < 8; ++i)
      for (int32_t v : {0, 0, -1, 0, 0, 1, 1, 0, 0, 0}) room.WriteInteger(v);
    room.WriteBoolean(false);
    room.WriteInteger(8);
    for (int i = 0; i < 8; ++i)
      for (int32_t v : {0, 0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1})
        room.WriteInteger(v);
    room.WriteInteger(0);
    room.WriteInteger(0);
    b.WriteCompressedStream(room);
  }
  b.WriteInteger(800);  // included files
  b.WriteInteger(0);
  b.WriteInteger(800);  // game information
  {
    bk::CStream info;
    info.WriteInteger(0xFFFFFF);
    info.WriteBoolean(false);
    info.WriteString("");
    for (int32_t v : {-1, -1, 600, 400}) info.WriteInteger(v);
    for (int i = 0; i < 4; ++i) info.WriteBoolean(false);
    info.WriteStream(bk::CStream());
    b.WriteCompressedStream(info);
  }
  b.WriteInteger(500);  // library initialisation code
  b.WriteInteger(0);
  b.WriteInteger(700);  // room order
  b.WriteInteger(1);
  b.WriteInteger(0);
  return b.Release();
}

int LoadChild(const char* path, size_t records) {
  auto start = Clock::now();
  double cpu_start = ProcessSeconds();
  std::optional<std::vector<uint8_t>> bytes = bk::ReadFileBytes(path);
  if (!bytes) return 1;
  double read = Seconds(start);
  size_t file_size = bytes->size();
  bk::CStream file(std::move(*bytes));
  bk::GameFile game;
  // Wall time from the start at each stage: the first stage follows the unscrambling.
  double first_stage = 0, backgrounds = 0, after_backgrounds = 0;
  bk::ReadHooks hooks;
  hooks.progress = [&](int, const char* text) {
    double now = Seconds(start);
    if (first_stage == 0) first_stage = now;
    if (backgrounds != 0 && after_backgrounds == 0) after_backgrounds = now;
    if (std::strcmp(text, "Loading backgrounds") == 0) backgrounds = now;
  };
  bk::ReadResult result = bk::ReadGameFile(file, game, hooks);
  double load = Seconds(start);
  double load_cpu = ProcessSeconds() - cpu_start;
  std::printf(
      "stages (wall): file read %.3f s, header and unscramble %.3f s, backgrounds %.3f s, rest "
      "%.3f s\n",
      read, first_stage - read, after_backgrounds - backgrounds, load - after_backgrounds);
  size_t held = records * kSide * kSide * 4;  // the pixels the backgrounds keep
  std::printf(
      "whole load: %.3f s, CPU (all threads) %.3f s (result %d), file %.1f MB, resources hold %.1f "
      "MB, peak "
      "%.1f MB\n",
      load, load_cpu, int(result), file_size / 1e6, held / 1e6, PeakKiB() / 1024.0);
  std::printf("memory goal: file + resources + one record = %.1f MB\n",
              (file_size + held + kSide * kSide * 4) / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
    return LoadChild(argv[2], std::stoul(argv[3]));
  size_t target_mb = argc > 1 ? std::stoul(argv[1]) : 200;

  // Build the game: a few distinct records, repeated until the file reaches the size.
  std::vector<std::vector<uint8_t>> packed;
  for (uint32_t i = 0; i < 8; ++i) packed.push_back(bk::DeflateZlib(BackgroundSlot(i), 6));
  size_t count = target_mb * 1000000 / packed[0].size();
  bk::CStream game_file;
  game_file.WriteInteger(bk::kGameMagic);
  game_file.WriteInteger(bk::kGameVersion);
  game_file.WriteBoolean(false);
  bk::WriteGameSettings(game_file, bk::GameSettings());
  game_file.WriteString("D3DX8.dll");
  game_file.WriteCompressedStream(bk::CStream());
  size_t body_at = game_file.Position();
  bk::ScrambleBody(game_file, Body(packed, count), {});
  std::vector<uint8_t> file = game_file.Release();
  std::string path = (bk::SystemTempFolder() / "bench_load_game.bin").string();
  bk::WriteWholeFile(path,
                     std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  std::printf("game file: %.1f MB, %zu background records of %zu compressed bytes\n",
              file.size() / 1e6, count, packed[0].size());

  // Raw zlib over the same streams, into one reused buffer.
  std::vector<uint8_t> out(256 * 256 * 4 + 1024);
  auto start = Clock::now();
  double cpu_start = ThreadSeconds();
  for (size_t i = 0; i < count; ++i) {
    const std::vector<uint8_t>& in = packed[i % packed.size()];
    uLongf out_size = out.size();
    uncompress(out.data(), &out_size, in.data(), uLong(in.size()));
  }
  double raw = Seconds(start);
  double raw_cpu = ThreadSeconds() - cpu_start;
  std::printf("raw zlib inflate of the same streams: %.3f s, CPU %.3f s\n", raw, raw_cpu);

  // Unscrambling alone.
  bk::CStream source(file);
  source.Seek(body_at);
  start = Clock::now();
  cpu_start = ThreadSeconds();
  bk::CStream body = bk::UnscrambleBodyInPlace(source);  // as the loader does
  double unscramble = Seconds(start);
  double unscramble_cpu = ThreadSeconds() - cpu_start;
  std::printf("unscramble alone: %.3f s, CPU %.3f s, %.2f GB/s of CPU time\n", unscramble,
              unscramble_cpu, body.Size() / unscramble_cpu / 1e9);
  body = bk::CStream();
  source = bk::CStream();
  file.clear();
  file.shrink_to_fit();

  // The whole load in a fresh process, so its peak memory is its own.
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    std::string records = std::to_string(count);
    execl("/proc/self/exe", argv[0], "--load", path.c_str(), records.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::remove(path.c_str());
  std::printf(
      "(ratio of the whole load to raw inflate: see the two times above; the CPU\n"
      " times are the fairer figures on a shared machine; the load reads the records of\n"
      " large sections on several threads, so its wall time can be below its CPU time)\n");
  return 0;
}
