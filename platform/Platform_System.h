// Process-level services: the running program's path, scheduling priority, display presence.
#pragma once

#include <filesystem>
#include <string>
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

// Opens an address (a web page, a file) with the desktop's default handler.
bool OpenWithDesktop(const std::string& address);

}  // namespace bk::platform
