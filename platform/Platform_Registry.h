// The registry: named values (a string or a real) in keys ("Software\Brovik\Game"), under
// four roots, kept in one text file per root in a folder of the user's configuration.
// Key paths and value names compare without regard to case, and separators at the ends or
// doubled do not count. A write reads the file afresh under a lock, changes it and puts the
// new file in place by renaming a temporary one, so games writing at the same time lose
// nothing of each other's. A damaged file is read as far as it is valid; the next write
// keeps the damaged file beside it under a new name and says so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bk::platform {

enum class RegistryRoot { kCurrentUser = 0, kLocalMachine = 1, kClassesRoot = 2, kUsers = 3 };

struct RegistryValue {
  bool is_string = true;
  std::string text;
  double real = 0;
};

// The keys of one root as its file holds them.
struct RegistryStore {
  struct Key {
    std::string path;  // as first written
    std::vector<std::pair<std::string, RegistryValue>> values;
  };
  std::map<std::string, Key> keys;  // by the key path in lower case
  bool damaged = false;             // the file was only partly valid

  // Parses the file's text as far as it is valid.
  static RegistryStore Parse(std::string_view text);
  std::string Serialise() const;
};

class CRegistry {
 public:
  // The files live in `folder` (made when first written); the default is the "registry"
  // folder of the user's configuration folder.
  CRegistry();
  explicit CRegistry(std::filesystem::path folder);

  std::optional<RegistryValue> Read(RegistryRoot root, std::string_view key, std::string_view name);
  bool KeyExists(RegistryRoot root, std::string_view key);
  bool ValueExists(RegistryRoot root, std::string_view key, std::string_view name) {
    return Read(root, key, name).has_value();
  }
  // Creates the key when needed and sets the value. False when the file cannot be written.
  // `notice` receives a text for the user when a damaged file was moved aside.
  bool Write(RegistryRoot root, std::string_view key, std::string_view name,
             const RegistryValue& value, std::string* notice = nullptr);

  std::filesystem::path FileOf(RegistryRoot root) const;
  const std::filesystem::path& Folder() const { return folder_; }

  // The canonical form of a key path: its parts joined with "\".
  static std::string NormaliseKey(std::string_view key);

 private:
  struct Cached {
    RegistryStore store;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = -1;  // nanoseconds; -1 nothing read yet
  };
  const RegistryStore& Load(RegistryRoot root);

  std::filesystem::path folder_;
  Cached cache_[4];
};

}  // namespace bk::platform
