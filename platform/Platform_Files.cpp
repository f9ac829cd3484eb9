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

}  // namespace bk::platform
