// Process-level services: the running program's path, scheduling priority, display presence.
#pragma once

#include <filesystem>

namespace bk::platform {

std::filesystem::path ExecutablePath();

// 0 normal; 1 a raised thread priority; 2 a high process priority with the highest thread
// priority. Other values change nothing. Where the system refuses (an unprivileged user may
// not raise priority) the process keeps running at its current priority.
void ApplyPriority(int priority);

// True when a window can be shown: an X or Wayland display is named in the environment.
bool DisplayAvailable();

}  // namespace bk::platform
