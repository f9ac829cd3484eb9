/*
 * Provides whole-file reading and writing, environment lookups, and the TempFolder that owns one
 * randomly named folder. SetUp picks a base and calls Create, which maps the base to a host path
 * and makes a fresh bk_ttt_N folder there. NewTempFileName then hands out unused names inside that
 * folder. Remove, which the destructor also runs, deletes the folder's contents and then the
 * folder. The random_ generator seeded in the constructor drives both kinds of name.
 */
#include "support/Support_File.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "support/Support_Text.h"

namespace bk {
namespace fs = std::filesystem;

namespace {
// Reads a file into a container sized from the file, growing it when the file grows while
// it is read (a pipe or a file still being written).
template <class Bytes>
std::optional<Bytes> ReadInto(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  Bytes bytes;
  std::error_code ec;
  // A size of zero (not a regular file, or a failed size query) leaves all the reading to the
  // chunked loop below.
  uintmax_t size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
  if (ec) size = 0;
  bytes.reserve(size_t(size));
  bytes.resize(size_t(size));
  size_t used = std::fread(bytes.data(), 1, bytes.size(), file);
  // A short first read means the file shrank or could not be read, and the result is dropped.
  bool ok = used == bytes.size();
  if (ok) {
    char chunk[65536];
    size_t more;
    while ((more = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + more);
    ok = !std::ferror(file);
  }
  std::fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}
}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  return ReadInto<std::string>(path);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& path) {
  return ReadInto<std::vector<uint8_t>>(path);
}

bool WriteWholeFile(const fs::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data.data(), std::streamsize(data.size()));
  return bool(out);
}

std::optional<std::string> FirstEnvironmentValue(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (const char* value = std::getenv(name); value && *value) return std::string(value);
  return std::nullopt;
}

fs::path SystemTempFolder() {
  if (const char* dir = std::getenv("TMPDIR"); dir && *dir) return dir;
  return "/tmp";
}

TempFolder::TempFolder(HostPathFn to_host)
    : to_host_(to_host),
      random_(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              std::random_device()()) {}

std::string TempFolder::ChooseBase(const fs::path& game_dir) {
  if (auto text = ReadWholeFile(game_dir / "tempdir.txt")) {
    std::vector<std::string> lines = SplitLines(*text);
    // A tempdir.txt that exists but is empty yields an empty base, which Create rejects, so SetUp
    // moves on to its fallbacks.
    return lines.empty() ? std::string() : lines.front();
  }
  if (auto value = FirstEnvironmentValue({"TEMP", "temp", "TMP", "tmp", "TMPDIR"})) return *value;
  return "C:\\temp";
}

bool TempFolder::SetUp(const fs::path& game_dir) {
  if (Create(ChooseBase(game_dir))) return true;
  if (Create("C:\\temp")) return true;
  std::error_code ec;
  return Create(fs::current_path(ec).string());
}

bool TempFolder::Create(std::string_view base) {
  std::optional<fs::path> host;
  if (to_host_) {
    host = to_host_(base);
  } else {
    std::string plain(base);
    for (char& c : plain)
      if (c == '\\') c = '/';
    host = fs::path(plain);
  }
  if (!host || host->empty()) return false;
  base_ = *host;
  std::error_code ec;
  fs::path candidate;
  // If every attempt hits an existing name, candidate names an existing folder and
  // create_directories returns false, so Create fails and does not share that folder.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    candidate = base_ / ("bk_ttt_" + std::to_string(random_() % 100000));
    if (!fs::exists(candidate, ec)) break;
  }
  if (!fs::create_directories(candidate, ec) || ec) return false;
  // Only a path_ set by a successful Create counts as existing; base_ is kept even when creation
  // fails.
  path_ = fs::absolute(candidate, ec);
  return true;
}

fs::path TempFolder::NewTempFileName(std::string_view extension) {
  std::error_code ec;
  fs::path name;
  do {
    // The name is only checked and not created, so it stays free only until something writes to
    // it.
    name = path_ / ("a" + std::to_string(random_() % 100000) + std::string(extension));
  } while (fs::exists(name, ec));
  return name;
}

namespace {
// Deletes the contents of folder, then the folder. A file is deleted only when the folder
// being emptied lies below root; links are removed as links and never followed.
void EmptyAndRemove(const fs::path& folder, const std::string& root) {
  std::error_code ec;
  // The prefix test compares strings, so the top-level call, where folder equals root, is always
  // inside.
  bool inside = folder.string().compare(0, root.size(), root) == 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    // symlink_status reports a link to a folder as a link, so the link is removed and not recursed
    // into.
    fs::file_status status = entry.symlink_status(ec);
    if (fs::is_directory(status)) {
      EmptyAndRemove(entry.path(), root);
    } else if (inside) {
      fs::remove(entry.path(), ec);
    }
  }
  fs::remove(folder, ec);  // fails quietly while something is left in it
}
}  // namespace

void TempFolder::Remove() {
  if (path_.empty()) return;
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path_, ec))) EmptyAndRemove(path_, path_.string());
  // Clearing path_ makes a second Remove, such as the destructor's after an explicit call, do
  // nothing.
  path_.clear();
}

}  // namespace bk
