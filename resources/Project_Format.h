// The project format of bkpack and bkdump: a folder a person can read and diff.
// project.json holds the header, the settings, the game information, the library
// initialisation code, the constants, the triggers, the room order, the included files,
// the extension packages and the table of every resource kind; bulky data lives in files
// beside it. Writing a project and reading it back gives the same GameFile.
#pragma once

#include <filesystem>
#include <string>

#include "resources/Game_File.h"

namespace bk {

// How the body was obscured, kept so a rebuilt file matches byte for byte.
struct ProjectBuild {
  ScrambleOptions scramble;
};

// Reads a project; on failure returns false with error naming the file and the field.
bool ReadProject(const std::filesystem::path& dir, GameFile& game, ProjectBuild& build,
                 std::string& error);
// Writes a project for game; false with error when a file cannot be written.
bool WriteProject(const std::filesystem::path& dir, const GameFile& game, const ProjectBuild& build,
                  std::string& error);

// Reads the scramble counts of a game file's body without unscrambling it.
bool ReadScrambleCounts(std::span<const uint8_t> file, ScrambleOptions& scramble);

// A human-readable listing: header, settings and each section's count and names.
std::string DescribeGame(const GameFile& game);

}  // namespace bk
