#include "platform/Platform_System.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace bk::platform {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

void ApplyPriority(int priority) {
  // A niceness step stands in for each raise of priority the game asks for.
  int nice_value = priority == 1 ? -2 : priority == 2 ? -15 : 0;
  if (nice_value == 0) return;
  if (setpriority(PRIO_PROCESS, 0, nice_value) != 0) {
    // Not permitted: the game runs at normal priority, as on a locked-down machine.
  }
}

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace bk::platform
