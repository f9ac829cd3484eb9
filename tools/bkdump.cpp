// bkdump: lists what a game file holds, or writes it out as a project folder.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform_Files.h"
#include "resources/Project_Format.h"

namespace {

// Printed on its own for --help, and appended after each argument error so the reader sees the
// accepted form.
const char kUsage[] =
    "usage: bkdump GAME [-o PROJECT_DIR]\n"
    "\n"
    "Without -o, prints the header, the settings and each section's count and resource\n"
    "names. With -o, writes a project from which `bkpack` with the same --seed rebuilds the\n"
    "same game file.\n";

// Writes the message with the program's prefix to stderr and hands back the status, so callers can
// write `return Fail(...)`; argument errors pass 64, failures while reading or writing keep the
// default 1.
int Fail(const std::string& text, int status = 1) {
  std::fprintf(stderr, "bkdump: %s\n", text.c_str());
  return status;
}

// Maps each rejected read result to the text shown to the user; any result not named here,
// including ones added later, falls to the resource-data message.
const char* Describe(bk::ReadResult result) {
  switch (result) {
    case bk::ReadResult::kNotValid:
      return "Error: Not a valid game file.";
    case bk::ReadResult::kWrongVersion:
      return "Error: Wrong version number.";
    case bk::ReadResult::kExtensionLoad:
      return "Error in loading extension packages.";
    default:
      return "Error: Error in resource data.";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string game_path, output;
  // Options and the one GAME may come in any order; "-o" consumes the following argument, so "-o
  // -x" takes "-x" as the folder, while a lone "-" counts as an unknown option.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (args[i] == "-o") {
      if (i + 1 >= args.size()) return Fail("-o needs a folder\n\n" + std::string(kUsage), 64);
      output = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail("unknown option " + args[i] + "\n\n" + kUsage, 64);
    } else if (game_path.empty()) {
      game_path = args[i];
    } else {
      return Fail("only one GAME may be given", 64);
    }
  }
  // Checked after the loop so that "--help" anywhere still wins over a missing GAME.
  if (game_path.empty()) return Fail(std::string("missing GAME\n\n") + kUsage, 64);

  std::optional<std::vector<uint8_t>> bytes = bk::ReadFileBytes(game_path);
  if (!bytes) return Fail("Error: Cannot read the game file.");
  std::vector<uint8_t> data = std::move(*bytes);
  bk::ProjectBuild build;
  // Must run before the bytes are moved into the stream on the next lines; the counts land in the
  // build that WriteProject receives, which the usage ties to bkpack rebuilding the same file.
  bk::ReadScrambleCounts(data, build.scramble);
  bk::GameFile game;
  bk::CStream file(std::move(data));
  // Two failure paths: a read that returns a non-OK result gets its specific text, and any
  // exception thrown while parsing is reported as a corrupted file.
  try {
    bk::ReadResult result = bk::ReadGameFile(file, game);
    if (result != bk::ReadResult::kOk) return Fail(Describe(result));
  } catch (const std::exception&) {
    return Fail("Failed to load the game data. File seems corrupted.");
  }
  // Without -o nothing is written to disk; the description goes to stdout and the status is 0.
  if (output.empty()) {
    std::fputs(bk::DescribeGame(game).c_str(), stdout);
    return 0;
  }
  std::string error;
  if (!bk::WriteProject(output, game, build, error)) return Fail(error);
  std::printf("bkdump: wrote the project %s\n", output.c_str());
  return 0;
}
