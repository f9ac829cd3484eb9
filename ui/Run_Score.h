// The highscore table: ten ranks of a name and a value, kept per game id in the user's
// registry as one scrambled text per rank, with the rule that inserts a new score and the
// settings of the table's window. The stored text's reader and writer sit side by side.
//
// Stored text of a rank: the score as 16 bytes, least significant first, then the name's
// bytes; byte i (from 1) becomes (byte + i + game id) mod 256; each byte is written as two
// letters "A".."P", high four bits first. Text that does not read back (an odd length, a
// letter outside "A".."P", fewer than 16 bytes) is an empty rank.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bk {

namespace platform {
class CRegistry;
}

constexpr int kScoreRanks = 10;

struct RScoreEntry {
  std::string name;
  int32_t value = 0;
  bool operator==(const RScoreEntry&) const = default;
};

std::string EncodeScoreRank(int32_t value, std::string_view name, int32_t game_id);
// Nothing for a text that does not read back.
std::optional<RScoreEntry> DecodeScoreRank(std::string_view text, int32_t game_id);

// How the table's window looks.
struct RScoreSettings {
  int32_t background = -1;  // a background resource, -1 none
  bool border = true;
  int32_t back_color = 0xF0FBFF;
  int32_t new_color = 255;
  int32_t other_color = 0;
  std::string font_name = "Times New Roman";
  int32_t font_size = 12;
  int32_t font_style = 0;  // 1 bold, 2 italic, 3 both
  std::string caption = "Top Ten Players";
  std::string nobody = "<nobody>";
  std::string escape_hint = "press <Escape> to close";
};

class CScoreTable {
 public:
  using Ranks = std::array<RScoreEntry, kScoreRanks>;

  CScoreTable(platform::CRegistry& registry, int32_t game_id)
      : registry_(registry), game_id_(game_id) {}

  // The ten ranks as stored; ranks never written (or unreadable) get `nobody` and 0.
  Ranks Load(const std::string& nobody);
  // Writes all ten ranks.
  void Save(const Ranks& ranks);
  std::string Key() const;

  // Inserts before the first rank with a strictly lower value (ranks below move down, rank
  // 10 drops out). Returns the rank written, 1..10, or 0 when the score ranks nowhere.
  static int Insert(Ranks& ranks, std::string_view name, int32_t value);
  // The rank a score would take, 0 for none.
  static int RankFor(const Ranks& ranks, int32_t value);

 private:
  platform::CRegistry& registry_;
  int32_t game_id_;
};

}  // namespace bk
