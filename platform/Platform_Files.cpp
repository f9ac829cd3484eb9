#include "platform/Platform_Files.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace bk::platform {
namespace fs = std::filesystem;

namespace {
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool HasDriveLetter(std::string_view p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// Follows the path component by component, taking a differently cased entry when the exact
// one does not exist.
fs::path ResolveCase(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path result = path.is_absolute() ? path.root_path() : fs::path();
  for (const fs::path& part : path.relative_path()) {
    fs::path next = result / part;
    if (!fs::exists(next, ec)) {
      fs::path dir = result.empty() ? fs::path(".") : result;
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

fs::path SystemTempFolder() {
  if (const char* dir = std::getenv("TMPDIR"); dir && *dir) return dir;
  return "/tmp";
}

std::optional<fs::path> HostPath(std::string_view game_path) {
  std::string p(game_path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (HasDriveLetter(p)) {
    std::string rest = p.substr(2);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (EqualNoCase(rest, "/temp")) return SystemTempFolder();
    if (rest.size() > 5 && EqualNoCase(rest.substr(0, 6), "/temp/"))
      return ResolveCase(SystemTempFolder() / rest.substr(6));
    return std::nullopt;
  }
  if (p.empty()) return fs::path();
  return ResolveCase(fs::path(p));
}

bool IsContainedName(std::string_view name) {
  if (name.empty() || HasDriveLetter(name)) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

namespace {
// Reads a file into a container sized from the file, growing it when the file grows while
// it is read (a pipe or a file still being written).
template <class Bytes>
std::optional<Bytes> ReadInto(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  Bytes bytes;
  std::error_code ec;
  uintmax_t size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
  if (ec) size = 0;
  bytes.resize(size_t(size));
  size_t used = std::fread(bytes.data(), 1, bytes.size(), file);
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

std::optional<std::string> ReadWholeFile(const fs::path& path) { return ReadInto<std::string>(path); }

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

}  // namespace bk::platform
