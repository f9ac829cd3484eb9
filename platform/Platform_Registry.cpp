/*
 * Keeps named string or real values under key paths, one line-based text file per root. Parse
 * turns a file into a RegistryStore whose keys are indexed by lower-cased normalised path, and
 * Serialise writes the same format back. CRegistry::Load holds one parsed store per root and
 * re-reads a file only when its device, inode, size or modification time has changed. Write takes
 * an exclusive lock on a ".lock" file beside the registry file and forces a fresh Load. It moves a
 * damaged file aside, sets the value, writes a temporary file with fsync and renames it over the
 * real one.
 */
#include "platform/Platform_Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "platform/Platform_Files.h"
#include "support/Support_File.h"

namespace bk::platform {
namespace fs = std::filesystem;

namespace {

// The first line of every registry file.
constexpr std::string_view kHeader = "bkrun registry 1";

// Indexed by int(RegistryRoot), so the order must match the enum values 0 to 3; FileOf builds each
// root's file name from it.
constexpr const char* kRootNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                      "HKEY_CLASSES_ROOT", "HKEY_USERS"};

// Lower-cases byte by byte through unsigned char, so bytes above 127 never reach tolower as
// negative values. Every case-insensitive comparison of key paths and value names goes through
// this.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Escapes backslash, quote, newline, carriage return and NUL, so a quoted string stays on one line
// and ReadQuoted restores it exactly; for example a"b is written as "a\"b".
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

// Reads a quoted string at pos; false when it is not one.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  // On success pos ends one past the closing quote, where callers then expect ']' or '='. An
  // unknown escape, or a line that ends before the closing quote, gives false and so makes the
  // line invalid.
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      if (++pos >= line.size()) return false;
      switch (line[pos]) {
        case '\\':
          out += '\\';
          break;
        case '"':
          out += '"';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case '0':
          out += '\0';
          break;
        default:
          return false;
      }
    } else {
      out += c;
    }
  }
  return false;
}

// Finds or inserts the key under its lower-cased path. The stored display path is set only while
// it is still empty, so the first spelling is kept: after "Software\Game" and then
// "SOFTWARE\game", the file still shows "Software\Game".
RegistryStore::Key& KeyFor(RegistryStore& store, const std::string& path) {
  RegistryStore::Key& key = store.keys[Lower(path)];
  if (key.path.empty()) key.path = path;
  return key;
}

// Value names are matched case-insensitively by linear search, and a match is overwritten in
// place, keeping its first spelling and position. A new name is appended, so values serialise in
// the order they were first set.
void SetValue(RegistryStore::Key& key, std::string_view name, const RegistryValue& value) {
  const std::string lower = Lower(name);
  for (auto& [n, v] : key.values) {
    if (Lower(n) == lower) {
      v = value;
      return;
    }
  }
  key.values.emplace_back(std::string(name), value);
}

// One line of the file into the store; false when it is not valid.
bool ParseLine(std::string_view line, RegistryStore& store, RegistryStore::Key*& current) {
  // Blank lines after the header are accepted and change nothing.
  if (line.empty()) return true;
  size_t pos = 0;
  // A key line is exactly '[', a quoted path and ']' with nothing after it. The path is normalised
  // before storing, so doubled or trailing separators in the file do not create separate keys.
  if (line[0] == '[') {
    std::string path;
    pos = 1;
    if (!ReadQuoted(line, pos, path) || pos + 1 != line.size() || line[pos] != ']') return false;
    current = &KeyFor(store, CRegistry::NormaliseKey(path));
    return true;
  }
  // A value line before any key line has no key to belong to and counts as invalid.
  if (!current) return false;
  std::string name;
  // A value line is a quoted name, '=', a type letter and the data: 's' takes a quoted string
  // ending the line, 'r' a number that from_chars must consume to the end, e.g. "Volume"=r0.75.
  if (!ReadQuoted(line, pos, name) || pos + 1 >= line.size() || line[pos] != '=') return false;
  RegistryValue value;
  const char type = line[pos + 1];
  pos += 2;
  if (type == 's') {
    if (!ReadQuoted(line, pos, value.text) || pos != line.size()) return false;
  } else if (type == 'r') {
    value.is_string = false;
    auto [end, ec] = std::from_chars(line.data() + pos, line.data() + line.size(), value.real);
    if (ec != std::errc() || end != line.data() + line.size()) return false;
  } else {
    return false;
  }
  SetValue(*current, name, value);
  return true;
}

// A file's identity as stat sees it; Load compares all four fields with its cache. A missing file
// gets modified -2, unlike Cached's -1, so "no file" is a state that can still match the cache.
struct FileSignature {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified = -2;  // -2: there is no file
};

FileSignature SignatureOf(const fs::path& path) {
  FileSignature s;
  struct stat st {};
  // A missing or unreadable file keeps the defaults, including modified -2.
  if (::stat(path.c_str(), &st) != 0) return s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = uint64_t(st.st_size);
  // Seconds and nanoseconds folded into one nanosecond count, so changes within the same second
  // are still noticed.
  s.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// Holds an exclusive lock on a file beside the registry file while it lives.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& path) {
    // The lock file is created when missing; flock is retried only while a signal interrupts it.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Loops over short writes and EINTR, then fsyncs so the data is on disk before Write renames the
// file into place. A failing fsync or close also gives false.
bool WriteDurably(const fs::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += size_t(n);
  }
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

// The first line must equal kHeader. At the first invalid line, including a wrong header, parsing
// stops, keeping every key and value read before it and setting damaged. Lines may end in CRLF.
// Empty text gives an empty store that is not damaged.
RegistryStore RegistryStore::Parse(std::string_view text) {
  RegistryStore store;
  if (text.empty()) return store;
  size_t pos = 0;
  bool first = true;
  RegistryStore::Key* current = nullptr;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first ? line != kHeader : !ParseLine(line, store, current)) {
      store.damaged = true;
      break;
    }
    first = false;
    pos = end + 1;
  }
  return store;
}

// Keys come out in the order of their lower-cased map keys and values in stored order. to_chars
// writes the shortest form that Parse's from_chars reads back as the same double.
std::string RegistryStore::Serialise() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [lower, key] : keys) {
    out += '[';
    AppendQuoted(out, key.path);
    out += "]\n";
    for (const auto& [name, value] : key.values) {
      AppendQuoted(out, name);
      if (value.is_string) {
        out += "=s";
        AppendQuoted(out, value.text);
      } else {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.real);
        out += "=r";
        out.append(buffer, end);
      }
      out += '\n';
    }
  }
  return out;
}

CRegistry::CRegistry() : folder_(UserConfigFolder() / "registry") {}
CRegistry::CRegistry(fs::path folder) : folder_(std::move(folder)) {}

// Splits on both '\' and '/', drops empty parts and joins with '\'. For example
// "/Software//Brovik/Game/" becomes "Software\Brovik\Game", and "" or "//" becomes "".
std::string CRegistry::NormaliseKey(std::string_view key) {
  std::string out;
  size_t start = 0;
  // Using <= lets the part after the last separator be handled; after it, start becomes size + 1
  // and the loop ends.
  while (start <= key.size()) {
    size_t end = key.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out += key.substr(start, end - start);
    }
    start = end + 1;
  }
  return out;
}

// For example kLocalMachine gives folder_ / "HKEY_LOCAL_MACHINE.reg".
fs::path CRegistry::FileOf(RegistryRoot root) const {
  return folder_ / (std::string(kRootNames[int(root)]) + ".reg");
}

// Returns the cached store while the file's signature is unchanged. With no file, the signature
// has modified -2 and the store is empty; the next call with still no file matches and skips all
// I/O. A file that cannot be read also gives an empty store. The returned reference is valid until
// the next Load of the same root.
const RegistryStore& CRegistry::Load(RegistryRoot root) {
  Cached& cached = cache_[int(root)];
  const fs::path path = FileOf(root);
  const FileSignature now = SignatureOf(path);
  if (cached.modified != -1 && now.modified == cached.modified && now.inode == cached.inode &&
      now.device == cached.device && now.size == cached.size)
    return cached.store;
  std::optional<std::string> text =
      now.modified == -2 ? std::optional<std::string>() : ReadWholeFile(path);
  cached.store = text ? RegistryStore::Parse(*text) : RegistryStore();
  cached.device = now.device;
  cached.inode = now.inode;
  cached.size = now.size;
  cached.modified = now.modified;
  return cached.store;
}

std::optional<RegistryValue> CRegistry::Read(RegistryRoot root, std::string_view key,
                                             std::string_view name) {
  const RegistryStore& store = Load(root);
  // Keys are looked up in the same normalised, lower-cased form that KeyFor stores them under.
  auto it = store.keys.find(Lower(NormaliseKey(key)));
  if (it == store.keys.end()) return std::nullopt;
  const std::string lower = Lower(name);
  for (const auto& [n, v] : it->second.values)
    if (Lower(n) == lower) return v;
  return std::nullopt;
}

bool CRegistry::KeyExists(RegistryRoot root, std::string_view key) {
  return Load(root).keys.count(Lower(NormaliseKey(key))) != 0;
}

bool CRegistry::Write(RegistryRoot root, std::string_view key, std::string_view name,
                      const RegistryValue& value, std::string* notice) {
  std::error_code ec;
  // Errors are ignored here; if the folder cannot be made, opening the lock file fails and Write
  // returns false.
  fs::create_directories(folder_, ec);
  const fs::path path = FileOf(root);
  // The lock file sits beside the registry file, e.g. "HKEY_USERS.reg.lock", and is held until
  // Write returns, so writers in other processes run one at a time.
  WriteLock lock(fs::path(path).concat(".lock"));
  if (!lock.Held()) return false;
  // Another game may have written since the last read: start from the file as it is now.
  cache_[int(root)].modified = -1;
  // A copy, so the change below does not touch the cache until the file is re-read.
  RegistryStore store = Load(root);
  // The first unused name ".damaged-1", ".damaged-2" and so on receives the whole damaged file.
  // The store still holds its readable part, which the new file then contains.
  if (store.damaged) {
    fs::path aside;
    for (int n = 1;; ++n) {
      aside = fs::path(path).concat(".damaged-" + std::to_string(n));
      if (!fs::exists(aside, ec)) break;
    }
    fs::rename(path, aside, ec);
    if (ec) return false;
    if (notice)
      *notice = "The registry file " + path.string() +
                " was damaged; its readable part is kept and the whole file was saved as " +
                aside.string();
    store.damaged = false;
  }
  SetValue(KeyFor(store, NormaliseKey(key)), name, value);
  // The process id in the name keeps one process's temporary file apart from another's.
  const fs::path temporary = fs::path(path).concat(".tmp" + std::to_string(::getpid()));
  if (!WriteDurably(temporary, store.Serialise())) {
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  // Forces the next Load to read the file just written, instead of trusting a signature compared
  // against the older cache.
  cache_[int(root)].modified = -1;
  return true;
}

}  // namespace bk::platform
