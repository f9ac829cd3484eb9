// Programs, the game's parameters, the environment and disk space.
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/Platform_System.h"
#include "system/Function_System_Args.h"

namespace bk::sys {
namespace fs = std::filesystem;
namespace {

// The host file a game's program name stands for, or nothing when it names no file here.
std::optional<std::string> LocalFile(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const fs::path p = PathOf(name);
  std::error_code ec;
  if (p.empty() || !fs::is_regular_file(p, ec)) return std::nullopt;
  // A relative name must not be looked up in PATH by the exec: it names this file.
  return p.has_parent_path() ? p.string() : "./" + p.string();
}

std::string Quoted(const std::vector<std::string>& argv) {
  std::string out;
  for (const std::string& a : argv) {
    if (!out.empty()) out += ' ';
    out += a.find_first_of(" \t\"'") == std::string::npos && !a.empty() ? a : "'" + a + "'";
  }
  return out;
}

bool SecureRefusal(const RFunctionCall& c) {
  if (!Family(c).SecureMode()) return false;
  Report(c, "In Secure mode you cannot execute program " + ArgS(c, 0));
  return true;
}

// Starts argv, or without permission (a headless run) prints what it would start. False
// when it could not be started.
bool Start(const RFunctionCall& c, const char* function, const std::vector<std::string>& argv,
           bool wait) {
  CSystemFamily& f = Family(c);
  if (!f.options.allow_exec) {
    f.runtime.Print(std::string(function) + ": not started without --allow-exec: " + Quoted(argv));
    return true;
  }
  return platform::StartProgram(argv, wait, [&f] { f.runtime.FrontEnd().PumpEvents(); });
}

void F_execute_program(const RFunctionCall& c, RValue&) {
  if (SecureRefusal(c)) return;
  const std::string prog = ArgS(c, 0), arg = ArgS(c, 1);
  std::vector<std::string> argv;
  // A program named in full is taken whole, blanks and all; otherwise the command line is
  // split as the program's own start-up code would split it.
  if (std::optional<std::string> file = LocalFile(prog)) {
    argv = platform::SplitWindowsCommandLine("x " + arg);
    argv[0] = *file;
  } else {
    argv = platform::SplitWindowsCommandLine(prog + " " + arg);
    if (argv.empty()) return Report(c, "Cannot execute " + prog);
    if (std::optional<std::string> first = LocalFile(argv[0])) argv[0] = *first;
  }
  if (!Start(c, "execute_program", argv, ArgR(c, 2) >= 0.5)) Report(c, "Cannot execute " + prog);
}

void F_execute_shell(const RFunctionCall& c, RValue&) {
  if (SecureRefusal(c)) return;
  const std::string prog = ArgS(c, 0), arg = ArgS(c, 1);
  std::vector<std::string> argv;
  std::optional<std::string> file = LocalFile(prog);
  if (file && ::access(file->c_str(), X_OK) == 0) {
    // A program is started with the parameters.
    argv = platform::SplitWindowsCommandLine("x " + arg);
    argv[0] = *file;
  } else {
    // A document or an address goes to the desktop's handler for its kind.
    argv = {"xdg-open", file ? *file : prog};
  }
  if (prog.empty() || !Start(c, "execute_shell", argv, false)) Report(c, "Cannot execute " + prog);
}

void F_parameter_count(const RFunctionCall& c, RValue& r) {
  const size_t n = Family(c).options.parameters.size();
  r.SetReal(n > 0 ? double(n - 1) : 0);
}
void F_parameter_string(const RFunctionCall& c, RValue& r) {
  const std::vector<std::string>& p = Family(c).options.parameters;
  const int32_t n = ArgI(c, 0);
  r.SetString(n >= 0 && size_t(n) < p.size() ? p[size_t(n)] : "");
}
void F_environment_get_variable(const RFunctionCall& c, RValue& r) {
  const std::string name = ArgS(c, 0);
  const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
  r.SetString(value ? value : "");
}

// The folder whose file system stands for a drive: the current folder when no drive is
// named (its path has no letter here), the drive's folder for C and for any drive a game
// has used; nothing for other drives.
std::optional<fs::path> DriveRoot(const RFunctionCall& c) {
  const std::string text = c.argc > 0 ? ArgS(c, 0) : "";
  std::error_code ec;
  if (text.empty()) return fs::current_path(ec);
  const char drive = char(std::toupper(static_cast<unsigned char>(text[0])));
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  fs::path folder =
      platform::UserDataFolder() / "drives" / std::string(1, char(std::tolower(drive)));
  if (drive != 'C' && !fs::is_directory(folder, ec)) return std::nullopt;
  while (!fs::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path())
    folder = folder.parent_path();
  return folder;
}

void F_disk_free(const RFunctionCall& c, RValue& r) {
  std::optional<fs::path> root = DriveRoot(c);
  std::optional<platform::DiskSpace> space = root ? platform::DiskSpaceOf(*root) : std::nullopt;
  r.SetReal(space ? double(space->free) : -1);
}
void F_disk_size(const RFunctionCall& c, RValue& r) {
  std::optional<fs::path> root = DriveRoot(c);
  std::optional<platform::DiskSpace> space = root ? platform::DiskSpaceOf(*root) : std::nullopt;
  r.SetReal(space ? double(space->total) : -1);
}

constexpr RFunctionRow kRows[] = {
    {"execute_program", 3, F_execute_program},
    {"execute_shell", 2, F_execute_shell},
    {"parameter_count", 0, F_parameter_count},
    {"parameter_string", 1, F_parameter_string},
    {"environment_get_variable", 1, F_environment_get_variable},
    {"disk_free", -1, F_disk_free},
    {"disk_size", -1, F_disk_size},
};

}  // namespace

void RegisterProgramFunctions(ScriptState& state, CSystemFamily* family) {
  RegisterFunctions(state, kRows, family);
}

}  // namespace bk::sys
