// The game file container: where it lies in an executable, its header, the obscured body
// and the order of the body's sections; and the writer that builds such files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/Game_Settings.h"
#include "resources/Resource_Tables.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kGameMagic = 1234321;
constexpr int32_t kGameVersion = 800;
constexpr size_t kFirstCandidate = 1947840;
constexpr size_t kCandidateStep = 10000;

// The position of the magic number: the stream's start when it holds a bare game file,
// otherwise the first candidate from 1947840 on in steps of 10000 that holds it. A
// candidate followed by another version than ours is passed over for a later one with ours
// (the magic number may occur by chance in the program the game is appended to); without
// such a later one it is the answer. A candidate from which four bytes cannot be read
// counts as no magic.
std::optional<size_t> LocateGameFile(std::span<const uint8_t> file);

// Reads the obscured body from the stream's position and returns the plain body at 0.
CStream UnscrambleBody(CStream& source);
// The same, reusing the source's memory: the source is left empty.
CStream UnscrambleBodyInPlace(CStream& source);

struct ScrambleOptions {
  uint32_t seed = 0;             // drives the permutation and the padding values
  int32_t leading_padding = 3;   // 32-bit integers before the table
  int32_t trailing_padding = 5;  // 32-bit integers after the table
};
// Writes plain as an obscured body that UnscrambleBody turns back into plain.
void ScrambleBody(CStream& target, std::span<const uint8_t> plain, const ScrambleOptions& options);

// Everything a game file holds.
struct GameFile {
  bool debug_flag = false;
  GameSettings settings;
  std::string helper_name = "D3DX8.dll";
  std::vector<uint8_t> helper_file;
  std::vector<int32_t> body_padding;  // the integers skipped at the body's start
  bool body_flag = false;             // stored and not used
  int32_t game_id = 0;
  std::array<uint8_t, 16> game_guid{};
  GameResources resources;
};

// One body section: its progress value and stage text while loading, and its reader.
struct BodySection {
  int progress;
  const char* text;
  bool (*read)(CStream& body, GameResources& res);
};
extern const std::array<BodySection, 16> kBodySections;

// Reads the body header (padding, flag, game id and guid) from a plain body.
void ReadBodyHeader(CStream& body, GameFile& game);

// What reading a game file found wrong, in the order the checks are made.
enum class ReadResult { kOk, kNotValid, kWrongVersion, kResourceData, kExtensionLoad, kHelper };

// Side effects of reading that the runner wants and tools do not.
struct ReadHooks {
  std::function<void(int percent, const char* text)> progress;
  std::function<void()> settings_read;  // after the settings, before the helper file
  std::function<bool(const std::string& name, const CStream& data)> helper_file;
};

// Reads a whole game file (header, settings, helper file, body) from the bytes of an
// executable or a bare game file, consuming the stream's memory. Data that is cut short or
// damaged throws StreamError.
ReadResult ReadGameFile(CStream& file, GameFile& game, const ReadHooks& hooks = {});

struct WriteOptions {
  ScrambleOptions scramble;
  bool bare = true;                    // false: pad to the first candidate position first
  std::vector<uint8_t> runner_prefix;  // the executable to put before the game file
};
std::vector<uint8_t> WriteGameFile(const GameFile& game, const WriteOptions& options = {});

// The smallest valid game: one empty room named "room0", the room order naming it.
GameFile MinimalGame();

}  // namespace bk
