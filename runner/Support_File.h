// The runner's own temp folder: where it is made, fresh file names inside it, and its
// removal at exit, which never touches anything outside the folder it made.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace bk {

inline constexpr char kTempDirFailedMessage[] =
    "Failed to create temp dir. This can cause serious problems with sounds, etc.";

class TempFolder {
 public:
  TempFolder();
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
  std::filesystem::path base_;
  std::filesystem::path path_;
  std::mt19937 random_;
};

}  // namespace bk
