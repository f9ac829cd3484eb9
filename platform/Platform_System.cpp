#include "platform/Platform_System.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

void SetPriorityClass(int level) {
  if (level < -3 || level > 3) return;
  if (setpriority(PRIO_PROCESS, 0, -5 * level) != 0) {
    // Not permitted (raising needs privileges): the process keeps its priority.
  }
}

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  // Everything the children use is made before forking.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The program runs in a grandchild whose parent leaves at once, so it is never left
  // waiting to be reaped by the runner.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      setsid();
      execvp(args[0], args.data());
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OpenWithDesktop(const std::string& address) {
  return StartDetached({"xdg-open", address});
}

}  // namespace bk::platform
