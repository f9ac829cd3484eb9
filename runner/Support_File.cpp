/*
 * Makes, names and removes a temp folder for one run. SetUp picks a base through ChooseBase and
 * tries Create there, then at two fallbacks. Create and NewTempFileName draw numbers from one
 * generator seeded at construction. Remove, also called by the destructor, deletes files only
 * below the folder Create made.
 */
#include "runner/Support_File.h"

#include <chrono>
#include <system_error>

#include "platform/Platform_Files.h"
#include "runner/Support_Text.h"

namespace bk {
namespace fs = std::filesystem;

// Seeding from both the clock and random_device keeps the names of separate runs apart.
TempFolder::TempFolder()
    : random_(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              std::random_device()()) {}

std::string TempFolder::ChooseBase(const fs::path& game_dir) {
  if (auto text = platform::ReadWholeFile(game_dir / "tempdir.txt")) {
    std::vector<std::string> lines = SplitLines(*text);
    // Only the first line of tempdir.txt counts; a readable file wins over the environment.
    return lines.empty() ? std::string() : lines.front();
  }
  if (auto value = platform::FirstEnvironmentValue({"TEMP", "temp", "TMP", "tmp", "TMPDIR"}))
    return *value;
  return "C:\\temp";
}

bool TempFolder::SetUp(const fs::path& game_dir) {
  if (Create(ChooseBase(game_dir))) return true;
  if (Create("C:\\temp")) return true;
  std::error_code ec;
  return Create(fs::current_path(ec).string());
}

bool TempFolder::Create(std::string_view base) {
  std::optional<fs::path> host = platform::HostPath(base);
  if (!host || host->empty()) return false;
  base_ = *host;
  std::error_code ec;
  fs::path candidate;
  // If every attempt hits an existing name, candidate is left naming an existing folder, and
  // create_directories then returns false.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    candidate = base_ / ("bk_ttt_" + std::to_string(random_() % 100000));
    if (!fs::exists(candidate, ec)) break;
  }
  if (!fs::create_directories(candidate, ec) || ec) return false;
  path_ = fs::absolute(candidate, ec);
  return true;
}

fs::path TempFolder::NewTempFileName(std::string_view extension) {
  std::error_code ec;
  fs::path name;
  do {
    name = path_ / ("a" + std::to_string(random_() % 100000) + std::string(extension));
  } while (fs::exists(name, ec));
  return name;
}

namespace {
// Deletes the contents of folder, then the folder. A file is deleted only when the folder
// being emptied lies below root; links are removed as links and never followed.
void EmptyAndRemove(const fs::path& folder, const std::string& root) {
  std::error_code ec;
  // Remove passes the folder itself as root, so the files at every level below it pass this prefix
  // check.
  bool inside = folder.string().compare(0, root.size(), root) == 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    // symlink_status does not follow links, so a link to a folder is removed as a file rather than
    // descended into.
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
  path_.clear();
}

}  // namespace bk
