/*
 * Maps game file names written for Windows onto host paths, and wraps POSIX file I/O for the
 * game's text and binary file functions. GameFilePath drops names holding a zero byte. It sends
 * names without a drive letter, and the temp base, to HostPath, and folds other drive paths into
 * the per-letter folder from DriveFolder; both routes end in ResolveCase, which repairs letter
 * case one component at a time. UserDataFolder and UserConfigFolder share XdgFolder's environment
 * lookup. TextFile sits on a stdio stream and BinaryFile on a raw descriptor; each closes its
 * handle when reopened or destroyed.
 */
#include "platform/Platform_Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "support/Support_Text.h"

namespace bk::platform {
namespace fs = std::filesystem;

namespace {
// Only the first two characters are checked, so "C:" and "c:x" count and "1:" does not; the cast
// keeps bytes above 127 out of isalpha's undefined range.
bool HasDriveLetter(std::string_view p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// Follows the path component by component, taking a differently cased entry when the exact
// one does not exist.
fs::path ResolveCase(const fs::path& path) {
  // The error_code overloads keep a missing or unreadable folder from throwing, and a path that
  // already exists is returned without scanning any folder.
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path result = path.is_absolute() ? path.root_path() : fs::path();
  // For "Data/SAVE.txt" where only "data/save.txt" exists, the scan of "." yields "data", then the
  // scan of "data" yields "data/save.txt".
  for (const fs::path& part : path.relative_path()) {
    fs::path next = result / part;
    if (!fs::exists(next, ec)) {
      fs::path dir = result.empty() ? fs::path(".") : result;
      // The first case-insensitive match in directory order wins. With no match the part stays as
      // written and later parts are built under it, giving a path that does not exist.
      for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        if (EqualNoCase(entry.path().filename().string(), part.string())) {
          next = result / entry.path().filename();
          break;
        }
      }
    }
    result = next;
  }
  return result;
}
}  // namespace

// Backslashes become slashes first, so "C:\Temp\a" and "C:/temp/a" take the same route.
std::optional<fs::path> HostPath(std::string_view game_path) {
  std::string p(game_path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (HasDriveLetter(p)) {
    std::string rest = p.substr(2);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    // Trailing slashes are trimmed, so "C:\temp\" matches here; "C:\temp\x" reaches the prefix
    // test instead, and "x" is resolved under the system temp folder.
    if (EqualNoCase(rest, "/temp")) return SystemTempFolder();
    if (rest.size() > 5 && EqualNoCase(rest.substr(0, 6), "/temp/"))
      return ResolveCase(SystemTempFolder() / rest.substr(6));
    return std::nullopt;
  }
  if (p.empty()) return fs::path();
  return ResolveCase(fs::path(p));
}

// Both separators split parts. Only a part that is exactly ".." rejects the name, so "..a" and
// "a.." pass.
bool IsContainedName(std::string_view name) {
  if (name.empty() || HasDriveLetter(name)) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  size_t start = 0;
  // The loop also runs when start equals the size, so a final empty part after a trailing
  // separator is still visited.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

namespace {
// A variable counts only when it starts with '/'. Otherwise HOME is used, and the system temp
// folder when HOME is unset or empty: with HOME=/home/u this gives /home/u/.local/share/bkrun.
fs::path XdgFolder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && *value == '/')
    return fs::path(value) / "bkrun";
  const char* home = std::getenv("HOME");
  fs::path base = home && *home ? fs::path(home) : SystemTempFolder();
  return base / fallback / "bkrun";
}
}  // namespace

fs::path UserDataFolder() {
  return XdgFolder("XDG_DATA_HOME", ".local/share");
}
fs::path UserConfigFolder() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

// The letter is lowercased so "C:" and "c:" share one folder. A failed creation is ignored and the
// path is still returned.
fs::path DriveFolder(char letter) {
  fs::path folder = UserDataFolder() / "drives" /
                    std::string(1, char(std::tolower(static_cast<unsigned char>(letter))));
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::optional<fs::path> GameFilePath(std::string_view game_path) {
  // Checked first because c_str() would stop at the zero byte and name a shorter file.
  if (game_path.find('\0') != std::string_view::npos) return std::nullopt;
  if (!HasDriveLetter(game_path)) return HostPath(game_path);
  std::string rest(game_path.substr(2));
  for (char& c : rest)
    if (c == '\\') c = '/';
  std::string trimmed = rest;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  // These are HostPath's two temp tests, repeated here so those names reach the system temp folder
  // rather than the drive folder.
  if (EqualNoCase(trimmed, "/temp") ||
      (rest.size() > 5 && EqualNoCase(rest.substr(0, 6), "/temp/")))
    return HostPath(game_path);
  // ".." at the drive's root stays at the root, as it does on the drive itself.
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty and "." parts vanish, and ".." pops one part but never past the drive folder:
  // "C:\a\..\..\b" leaves {b}, giving drives/c/b.
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  fs::path result = DriveFolder(game_path[0]);
  // A bare drive such as "C:" or "C:\" is the drive folder itself, which DriveFolder has just
  // made, so no case lookup is done.
  if (parts.empty()) return result;
  for (const std::string& part : parts) result /= part;
  return ResolveCase(result);
}

bool ReplaceFileContents(const fs::path& path, std::span<const uint8_t> data) {
  fs::path temporary;
  int fd = -1;
  // O_EXCL fails when the name is taken, so up to 100 names "<path>.tmp<pid>_0" to "_99" are
  // tried; any error other than EEXIST stops at once.
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temporary =
        fs::path(path).concat(".tmp" + std::to_string(::getpid()) + "_" + std::to_string(n));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop continues from done. EINTR retries; a zero
  // or negative return ends the loop with failure.
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += size_t(n);
  }
  // The fsync comes before the rename, so the new bytes are on disk before the name points at
  // them. close's result counts too.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  std::error_code ec;
  if (ok) {
    fs::rename(temporary, path, ec);
    ok = !ec;
  }
  // On failure the temporary is removed, so only the original file remains at path.
  if (!ok) fs::remove(temporary, ec);
  return ok;
}

bool FolderWritable(const fs::path& folder) {
  // Making an entry needs both write and search permission on the folder; an empty path checks the
  // working folder.
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

// ---- TextFile ----

bool TextFile::Open(const fs::path& path, Mode mode) {
  // Closing first lets an open object be reopened without leaking its stream; read_failed_ starts
  // afresh for each file.
  Close();
  read_failed_ = false;
  // Binary modes pass CR and LF bytes through unchanged, leaving line ends to AtLineEnd and
  // SkipLineEnd.
  const char* how = mode == Mode::kRead ? "rb" : mode == Mode::kWrite ? "wb" : "ab";
  file_ = std::fopen(path.c_str(), how);
  if (!file_) return false;
  struct stat st {};
  // A folder is refused by checking the opened stream's type after fopen.
  if (fstat(fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

bool TextFile::Close() {
  if (!file_) return true;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

int TextFile::Peek() {
  if (!file_) return -1;
  // Peek reads one byte and pushes it back with ungetc. Get then takes that byte before reading
  // further.
  const int c = getc_unlocked(file_);
  if (c == EOF) {
    // ferror tells a read error from a plain end of file. Only an error sets read_failed_, and it
    // stays set until the next Open.
    if (std::ferror(file_)) read_failed_ = true;
    return -1;
  }
  ungetc(c, file_);
  return c;
}

int TextFile::Get() {
  if (!file_) return -1;
  const int c = getc_unlocked(file_);
  if (c == EOF) {
    if (std::ferror(file_)) read_failed_ = true;
    return -1;
  }
  return c;
}

bool TextFile::AtLineEnd() {
  const int c = Peek();
  return c < 0 || c == '\r' || c == '\n';
}

void TextFile::SkipLineEnd() {
  const int c = Peek();
  // A CR is taken alone when no LF follows, so "a\rb" and "a\r\nb" both end the line after "a".
  if (c == '\n') {
    Get();
  } else if (c == '\r') {
    Get();
    if (Peek() == '\n') Get();
  }
}

bool TextFile::Write(std::string_view text) {
  if (!file_) return false;
  // Empty text skips fwrite but still flushes; a short fwrite returns false without flushing.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return false;
  return std::fflush(file_) == 0;
}

// ---- BinaryFile ----

bool BinaryFile::Open(const fs::path& path, int mode) {
  Close();
  // O_CREAT without O_TRUNC creates a missing file but keeps an existing file's bytes.
  const int access = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
  fd_ = ::open(path.c_str(), access | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  struct stat st {};
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    Close();
    return false;
  }
  return true;
}

bool BinaryFile::Close() {
  if (fd_ < 0) return true;
  const bool ok = ::close(fd_) == 0;
  fd_ = -1;
  return ok;
}

int64_t BinaryFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return int64_t(st.st_size);
}

int64_t BinaryFile::Position() const {
  if (fd_ < 0) return -1;
  // lseek's -1 on failure passes straight through as the result.
  return int64_t(::lseek(fd_, 0, SEEK_CUR));
}

bool BinaryFile::Seek(int64_t position) {
  // Negative positions are refused before lseek. A position past the end is allowed, and a later
  // write there leaves a gap.
  return fd_ >= 0 && position >= 0 && ::lseek(fd_, off_t(position), SEEK_SET) >= 0;
}

bool BinaryFile::ReadByte(uint8_t& byte) {
  if (fd_ < 0) return false;
  ssize_t n;
  // Only an interrupted read is retried. End of file (0) and errors both give false.
  do n = ::read(fd_, &byte, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

bool BinaryFile::WriteByte(uint8_t byte) {
  if (fd_ < 0) return false;
  ssize_t n;
  do n = ::write(fd_, &byte, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

bool BinaryFile::Truncate() {
  // The position goes back to 0 so the next write starts at the beginning of the now empty file.
  return fd_ >= 0 && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

}  // namespace bk::platform
