// bkpack: builds a game file from a project folder.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform_Files.h"
#include "platform/Platform_System.h"
#include "resources/Project_Format.h"

namespace {

// Printed for --help and after each argument error; lists the options the loop in main accepts.
const char kUsage[] =
    "usage: bkpack PROJECT_DIR -o GAME [--bare] [--embed RUNNER] [--seed N]\n"
    "\n"
    "Builds GAME from the project in PROJECT_DIR.\n"
    "  -o GAME         the file to write\n"
    "  --bare          write only the game file, to be played with `bkrun GAME`\n"
    "  --embed RUNNER  write RUNNER followed by the game file: a game that plays on its own\n"
    "                  (the default embeds the bkrun beside this program)\n"
    "  --seed N        seed of the body's obscuring, so the same project and seed give the\n"
    "                  same bytes (default 0)\n";

// Prefixes the message, writes it to stderr and returns the status; argument errors use 64, read,
// build and write failures keep 1.
int Fail(const std::string& text, int status = 1) {
  std::fprintf(stderr, "bkpack: %s\n", text.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string project, output, runner;
  bool bare = false;
  uint32_t seed = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns the option's value and advances i past it, so the value is not seen again as
    // PROJECT_DIR; when the option is the last argument it returns null and i is left alone.
    auto next = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "-o") {
      const std::string* v = next();
      if (!v) return Fail("-o needs a file name\n\n" + std::string(kUsage), 64);
      output = *v;
    } else if (a == "--bare") {
      bare = true;
    } else if (a == "--embed") {
      const std::string* v = next();
      if (!v) return Fail("--embed needs a runner program\n\n" + std::string(kUsage), 64);
      runner = *v;
    } else if (a == "--seed") {
      const std::string* v = next();
      // from_chars into a uint32_t rejects a sign, an empty value and anything above 4294967295
      // (out of range), and the end check rejects trailing text: "12" gives 12, "12x" stops at "x"
      // and fails, "-1" fails. A missing value gets a made-up error result so the single test
      // below covers it.
      auto [end, ec] = v ? std::from_chars(v->data(), v->data() + v->size(), seed)
                         : std::from_chars_result{nullptr, std::errc::invalid_argument};
      if (!v || ec != std::errc() || end != v->data() + v->size())
        return Fail("--seed needs a whole number from 0 to 4294967295", 64);
    } else if (!a.empty() && a[0] == '-') {
      return Fail("unknown option " + a + "\n\n" + kUsage, 64);
    } else if (project.empty()) {
      project = a;
    } else {
      return Fail("only one PROJECT_DIR may be given", 64);
    }
  }
  // Both PROJECT_DIR and -o are required; the check runs after the loop so --help still works
  // alone.
  if (project.empty() || output.empty())
    return Fail(std::string("missing arguments\n\n") + kUsage, 64);
  // Only an explicit --embed conflicts with --bare; the default runner is used only when neither
  // is given.
  if (bare && !runner.empty()) return Fail("--bare and --embed exclude each other", 64);

  bk::GameFile game;
  bk::ProjectBuild build;
  std::string error;
  // ReadProject fills both the game and the build settings; the command-line seed is applied
  // afterwards, so it always replaces any seed the project carried, 0 when --seed is absent.
  if (!bk::ReadProject(project, game, build, error)) return Fail(error);
  build.scramble.seed = seed;

  bk::WriteOptions options;
  // Copied only after the seed was set above; copying earlier would build with the project's seed
  // instead.
  options.scramble = build.scramble;
  // Unless --bare, the whole runner program is read and placed before the game bytes; with no
  // --embed it is the "bkrun" in the same folder as this executable.
  if (!bare) {
    std::filesystem::path runner_path = runner;
    if (runner_path.empty()) runner_path = bk::platform::ExecutablePath().parent_path() / "bkrun";
    std::optional<std::string> bytes = bk::ReadWholeFile(runner_path);
    if (!bytes) return Fail("cannot read the runner " + runner_path.string());
    options.runner_prefix.assign(bytes->begin(), bytes->end());
    options.bare = false;
  }
  std::vector<uint8_t> file;
  // WriteGameFile reports build problems by throwing; the message is passed on and nothing is
  // written.
  try {
    file = bk::WriteGameFile(game, options);
  } catch (const std::exception& e) {
    return Fail(std::string("cannot build the game: ") + e.what());
  }
  if (!bk::WriteWholeFile(
          output, std::string_view(reinterpret_cast<const char*>(file.data()), file.size())))
    return Fail("cannot write " + output);
  // An embedded game is itself a program, so it is made executable (owner rwx, others rx); the
  // result of chmod is not checked.
  if (!bare) chmod(output.c_str(), 0755);
  // The size counts the whole output, runner prefix included.
  std::printf("bkpack: wrote %s (%zu bytes)\n", output.c_str(), file.size());
  return 0;
}
