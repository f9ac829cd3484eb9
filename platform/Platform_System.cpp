#include "platform/Platform_System.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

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
  return StartProgram({"xdg-open", address}, false);
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // The program name.
  while (i < n && blank(line[i])) ++i;
  if (i >= n) return out;
  std::string program;
  if (line[i] == '"') {
    ++i;
    while (i < n && line[i] != '"') program += line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && !blank(line[i])) program += line[i++];
  }
  out.push_back(program);
  // The arguments.
  for (;;) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      if (line[i] == '\\') {
        size_t count = 0;
        while (i < n && line[i] == '\\') ++count, ++i;
        if (i < n && line[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    out.push_back(arg);
  }
  return out;
}

namespace {
// Reads the errno a child sends through the pipe when its exec fails; 0 when the exec
// closed the pipe by succeeding.
int ExecError(int fd) {
  int error = 0;
  ssize_t n;
  do n = ::read(fd, &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  return n == sizeof error ? error : 0;
}
}  // namespace

bool StartProgram(const std::vector<std::string>& argv, bool wait,
                  const std::function<void()>& pump) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    if (!wait) {
      // A program that is not waited for runs in a grandchild whose parent leaves at once,
      // so the runner never has to reap it.
      const pid_t grandchild = fork();
      if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
      setsid();
    }
    execvp(args[0], args.data());
    const int error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  ::close(report[1]);
  const int error = ExecError(report[0]);
  int status = 0;
  if (!wait || error != 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return error == 0;
  }
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::optional<DiskSpace> DiskSpaceOf(const std::filesystem::path& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
  DiskSpace space;
  space.free = int64_t(st.f_bavail) * int64_t(st.f_frsize);
  space.total = int64_t(st.f_blocks) * int64_t(st.f_frsize);
  return space;
}

}  // namespace bk::platform
