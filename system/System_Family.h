// The file, INI, registry and system functions of a game: their state (the slot tables of
// open files, the legacy text file, the file search, the INI file, the registry root) and
// their registration. Open files are closed, the search ended and the INI file released when
// the game ends.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform_Files.h"
#include "platform/Platform_Registry.h"
#include "runtime/Run_Main.h"
#include "system/Ini_File.h"

namespace bk {

class ScriptState;

constexpr int kFileSlots = 32;

// What the family needs from the command line.
struct RSystemOptions {
  // The program path (parameter 0) and then the game's own parameters.
  std::vector<std::string> parameters;
  // Programs are started only when this is set (windowed runs, and headless runs given
  // --allow-exec); otherwise the command is printed.
  bool allow_exec = false;
};

enum TextFileState { kTextClosed = 0, kTextReading = 1, kTextWriting = 2 };

struct RTextSlot {
  int state = kTextClosed;
  platform::TextFile file;
};

struct RFileSearch {
  bool active = false;
  std::vector<std::string> names;  // the matches, in the order they are returned
  size_t next = 0;
};

class CSystemFamily final : public IRuntimeFamily {
 public:
  // `registry` null: the user's own registry folder.
  CSystemFamily(CRuntime& runtime, RSystemOptions options,
                std::unique_ptr<platform::CRegistry> registry = nullptr);
  ~CSystemFamily() override;

  void GameEnd(CRuntime& runtime) override;
  // Closes every file, ends the search and releases the INI file.
  void CloseAll();

  bool SecureMode() const { return runtime.options.secure_mode; }

  CRuntime& runtime;
  RSystemOptions options;
  std::unique_ptr<platform::CRegistry> registry;

  // Slot 0 of each table is never used.
  std::array<std::unique_ptr<platform::BinaryFile>, kFileSlots + 1> binary;
  std::array<RTextSlot, kFileSlots + 1> text;
  RTextSlot legacy;
  RFileSearch search;
  std::unique_ptr<CIniFile> ini;
  platform::RegistryRoot registry_root = platform::RegistryRoot::kCurrentUser;
};

// Registers every function of the family; `family` reaches the handlers as call.data.
void RegisterSystemFunctions(ScriptState& state, CSystemFamily* family);

// Secure mode as the user's preferences set it: the value "Warning" of the key
// "Software\Brovik\Version 8\Preferences" (current user), and then, when the key also has
// "BrovikRunning", only while that is true too.
bool ReadSecureModePreference(platform::CRegistry& registry);

}  // namespace bk
