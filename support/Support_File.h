// The runner's own temp folder: where it is made, fresh file names inside it, and its
// removal at exit, which never touches anything outside the folder it made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// The same as bytes, read straight into one buffer of the file's size.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path);
bool WriteWholeFile(const std::filesystem::path& path, std::string_view data);
// The first value among the named environment variables that is set and not empty.
std::optional<std::string> FirstEnvironmentValue(std::initializer_list<const char*> names);
// The system temp folder: TMPDIR when set, otherwise /tmp.
std::filesystem::path SystemTempFolder();

// Turns a game's path into a host path; nothing when it has no host form.
using HostPathFn = std::optional<std::filesystem::path> (*)(std::string_view game_path);

inline constexpr char kTempDirFailedMessage[] =
    "Failed to create temp dir. This can cause serious problems with sounds, etc.";

class TempFolder {
 public:
  // Game paths (the temp base from "tempdir.txt" or the environment) become host paths
  // through to_host; null takes them as they are, with "\" as a separator.
  explicit TempFolder(HostPathFn to_host = nullptr);
  ~TempFolder() { Remove(); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Chooses the base ("tempdir.txt" in game_dir, then TEMP, TMP and TMPDIR, then the system
  // temp folder) and makes the folder there, falling back to the system temp folder and
  // then the current folder. False when all of these fail.
  bool SetUp(const std::filesystem::path& game_dir);
  // The base the set-up would choose, without creating anything.
  static std::string ChooseBase(const std::filesystem::path& game_dir);
  // Makes base/bk_ttt_N for a random N from 0 to 99999 that does not exist yet.
  bool Create(std::string_view base);
  // base of the folder + "/a" + N + extension, for a file that does not exist yet.
  std::filesystem::path NewTempFileName(std::string_view extension);
  // Empties and removes the folder; files are deleted only below the folder's own path.
  void Remove();

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Base() const { return base_; }
  bool Exists() const { return !path_.empty(); }

 private:
  HostPathFn to_host_;
  std::filesystem::path base_;
  std::filesystem::path path_;
  std::mt19937 random_;
};

}  // namespace bk
