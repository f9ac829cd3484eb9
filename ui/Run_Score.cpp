/*
 * Encodes a highscore rank as a letter text and decodes it again, and keeps the ten ranks of one
 * game in the current user's registry, one value per rank under a subkey named by the game id.
 * Load decodes what is stored, Insert places a new score by RankFor's rule, and Save encodes every
 * rank again.
 */
#include "ui/Run_Score.h"

#include <vector>

#include "platform/Platform_Registry.h"

namespace bk {

namespace {
constexpr int kValueBytes = 16;
}

std::string EncodeScoreRank(int32_t value, std::string_view name, int32_t game_id) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kValueBytes + name.size());
  // Base 256 of the value; a negative value is carried on as its sign.
  int64_t v = value;
  // The shift is arithmetic, so bytes past the fourth repeat the sign: 5 gives 05 then zeros, and
  // -1 gives sixteen 0xFF bytes.
  for (int i = 0; i < kValueBytes; ++i) {
    bytes.push_back(uint8_t(v & 0xFF));
    v >>= 8;
  }
  for (char c : name) bytes.push_back(uint8_t(c));
  std::string text;
  text.reserve(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // With game id 3 and value 5, byte 1 becomes 5+1+3 = 9, written "AJ", and byte 2 becomes 0+2+3
    // = 5, written "AF".
    const uint8_t b = uint8_t(int64_t(bytes[i]) + int64_t(i + 1) + game_id);
    text += char('A' + (b >> 4));
    text += char('A' + (b & 0x0F));
  }
  return text;
}

std::optional<RScoreEntry> DecodeScoreRank(std::string_view text, int32_t game_id) {
  if (text.size() % 2 != 0 || text.size() < 2 * kValueBytes) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = text[i] - 'A', lo = text[i + 1] - 'A';
    if (hi < 0 || hi > 15 || lo < 0 || lo > 15) return std::nullopt;
    const size_t position = bytes.size() + 1;
    // Undoes the encoding with the same 1-based position, so "AJ" at position 1 with game id 3
    // gives 9-1-3 = 5.
    bytes.push_back(uint8_t(int64_t(hi * 16 + lo) - int64_t(position) - game_id));
  }
  // The low four bytes hold the value; the higher ones repeat its sign.
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | bytes[size_t(i)];
  RScoreEntry entry;
  // The int32_t cast restores a negative score: 0xFFFFFFFF becomes -1.
  entry.value = int32_t(v);
  entry.name.assign(bytes.begin() + kValueBytes, bytes.end());
  return entry;
}

std::string CScoreTable::Key() const {
  return "\\Software\\Brovik\\Scores\\" + std::to_string(game_id_);
}

CScoreTable::Ranks CScoreTable::Load(const std::string& nobody) {
  Ranks ranks;
  for (int r = 0; r < kScoreRanks; ++r) {
    // A rank whose value is missing, not text or not decodable keeps this default.
    ranks[size_t(r)] = {nobody, 0};
    auto stored =
        registry_.Read(platform::RegistryRoot::kCurrentUser, Key(), "Rank" + std::to_string(r + 1));
    if (!stored || !stored->is_string) continue;
    if (auto entry = DecodeScoreRank(stored->text, game_id_)) ranks[size_t(r)] = *entry;
  }
  return ranks;
}

void CScoreTable::Save(const Ranks& ranks) {
  for (int r = 0; r < kScoreRanks; ++r) {
    platform::RegistryValue value;
    value.text = EncodeScoreRank(ranks[size_t(r)].value, ranks[size_t(r)].name, game_id_);
    registry_.Write(platform::RegistryRoot::kCurrentUser, Key(), "Rank" + std::to_string(r + 1),
                    value);
  }
}

int CScoreTable::RankFor(const Ranks& ranks, int32_t value) {
  for (int r = 0; r < kScoreRanks; ++r)
    if (ranks[size_t(r)].value < value) return r + 1;
  return 0;
}

int CScoreTable::Insert(Ranks& ranks, std::string_view name, int32_t value) {
  const int rank = RankFor(ranks, value);
  if (rank == 0) return 0;
  // Copies from the bottom up, so each rank moves before it is overwritten.
  for (int r = kScoreRanks - 1; r >= rank; --r) ranks[size_t(r)] = ranks[size_t(r - 1)];
  ranks[size_t(rank - 1)] = {std::string(name), value};
  return rank;
}

}  // namespace bk
