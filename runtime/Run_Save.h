// Saved games. The whole running state (score, lives, health, cursor and drawing flags, the
// global variables with their globalvar flags, every live room state with its settings,
// live and deactivated instances and tiles, the last instance and tile ids) as one plain
// byte stream of version 540, which is the file's content unchanged. The writer and the
// reader sit side by side. The reader fills a separate RSavedGame and checks everything as
// it reads, so a damaged file is refused before the running game changes at all. What the
// stream does not hold (data structures, particles, surfaces, sounds playing) is left as it
// is by a load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Room_Main.h"
#include "script/Variable_Class.h"
#include "support/Support_Stream.h"

namespace bk {

class CRuntime;

constexpr int32_t kSavedGameVersion = 540;
constexpr int32_t kSavedRoomVersion = 540;

inline constexpr char kMsgSaveOtherVersion[] = "Cannot load game saved with other version.";
inline constexpr char kMsgSaveOtherGame[] = "This is a save file for a different game!";
inline constexpr char kMsgLoadFailed[] = "Failed to load game from file ";
inline constexpr char kMsgSaveFailed[] = "Failed to save game to file ";
inline constexpr char kMsgSaveSecure[] = "In secure mode you cannot save game to file ";

// A saved game as read, not yet the running state.
struct RSavedGame {
  int32_t game_id = 0;
  int32_t room = -1;
  int32_t transition_kind = 0;
  int32_t score = 0;
  int32_t lives = -1;
  double health = 100;
  int32_t cursor_sprite = -1;
  int32_t cursor_image = 0;
  bool automatic_draw = true;
  CVariableList globals;
  std::vector<uint8_t> globalvar_flags;
  std::vector<std::unique_ptr<CRunRoom>> rooms;  // by room index; null: not alive
  int32_t last_instance_id = 0;
  int32_t last_tile_id = 0;
};

enum class ESavedGameRead { kOk, kOtherVersion, kOtherGame, kDamaged };

// The running state of rt as a saved-game stream.
void WriteSavedGame(CRuntime& rt, CStream& s);
// Reads a saved-game stream for rt's game into out. Anything but kOk leaves out unusable.
// A room that is not in the game, an object that does not exist, a count the stream cannot
// hold or a stream cut short all give kDamaged.
ESavedGameRead ReadSavedGame(const CRuntime& rt, CStream& s, RSavedGame& out);

// The file of the F5 and F6 keys: "_save" + game id + ".sav".
std::string KeySaveFileName(int32_t game_id);
// The host file of a game's saved-game name. A plain name lives in the working folder, or,
// when that folder cannot be written and a save folder is set, in the save folder (a load
// also finds a plain name in the other of the two). Nothing when the name has no host form.
std::optional<std::filesystem::path> SavedGamePath(const CRuntime& rt, const std::string& fname,
                                                   bool for_load);

}  // namespace bk
