// Process-level services: the running program's path, scheduling priority, display presence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bk::platform {

std::filesystem::path ExecutablePath();

// 0 normal; 1 a raised thread priority; 2 a high process priority with the highest thread
// priority. Other values change nothing. Where the system refuses (an unprivileged user may
// not raise priority) the process keeps running at its current priority.
void ApplyPriority(int priority);

// A process priority class from -3 (lowest) to 3 (highest), 0 normal, as a niceness step of
// 5 per class. Values outside -3..3 change nothing; a raise the system refuses is ignored.
void SetPriorityClass(int level);

// True when a window can be shown: an X or Wayland display is named in the environment.
bool DisplayAvailable();

// Starts a program with exactly these arguments (argv[0] is looked up in PATH), with no
// shell in between, and does not wait for it: it runs on its own after the runner ends.
// False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);

// Splits a command line into its program and arguments the way a Windows program's start-up
// code does: blanks separate; double quotes group and are removed ("" inside quotes is one
// quote); backslashes are literal except before a quote, where each pair becomes one
// backslash and an odd one makes the quote literal. The program name (the first word) is
// taken up to its closing quote or the first blank, with no backslash rules.
std::vector<std::string> SplitWindowsCommandLine(std::string_view line);

// Starts a program with exactly these arguments, no shell in between. Without wait it
// runs on its own and the result is known at once: false when it could not be started.
// With wait, `pump` is called about every 50 ms until the program ends.
bool StartProgram(const std::vector<std::string>& argv, bool wait,
                  const std::function<void()>& pump = {});

// Free and total bytes of the file system holding `path`; nothing when it cannot be read.
struct DiskSpace {
  int64_t free = 0, total = 0;
};
std::optional<DiskSpace> DiskSpaceOf(const std::filesystem::path& path);

// Opens an address (a web page, a file) with the desktop's default handler.
bool OpenWithDesktop(const std::string& address);

}  // namespace bk::platform
