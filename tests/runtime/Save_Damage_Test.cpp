// Damaged and foreign files are refused with their message and leave the running game
// exactly as it was: a file cut short anywhere, any byte flipped, counts far beyond the
// file, rooms and objects the game does not have, another version or another game.
#include "Save_Fixture.h"

namespace bk {
namespace {

using SaveDamageTest = SaveTest;

TEST_F(SaveDamageTest, EachDamagedFieldIsRefusedAndChangesNothing) {
  const std::string failed = std::string(kMsgLoadFailed) + File("bad.sav");
  struct Case {
    const char* field;
    int32_t value;
    std::string message;
  } cases[] = {
      {"version", 530, kMsgSaveOtherVersion},
      {"game_id", 4243, kMsgSaveOtherGame},
      {"room", 1, failed},        // a room the file does not hold
      {"room", 7, failed},        // a room outside the game
      {"room", -2, failed},       //
      {"slot_count", 9, failed},  // slots the file does not have
      {"slot_count", -1, failed},
      {"rows", 0x7FFFFFFF, failed},  // a huge row count
      {"flag_count", 0x40000000, failed},
      {"third_live", 0x7FFFFFFF, failed},
      {"third_deactivated", 5000, failed},
      {"third_tiles", 1 << 28, failed},
      {"first_object", 57, failed},  // an object the game does not have
      {"third_object", -1, failed},
      {"third_version", 541, failed},
      {"first_backgrounds", 9, failed},
      {"third_views", 7, failed},
  };
  Start();
  Exec("global.keep = 'me'; return 0");
  const std::vector<uint8_t> before = Snapshot();
  for (const Case& c : cases) {
    LayoutWriter w = LayoutFile(game.game_id, a);
    w.Poke(c.field, c.value);
    WriteBytes(File("bad.sav"), w.s.Bytes());
    EXPECT_EQ(LoadMessage(File("bad.sav")), c.message) << c.field << " " << c.value;
    EXPECT_EQ(Snapshot(), before) << c.field << " " << c.value;
  }
  // A slot for a room the game does not have: the file holds four slots, the fourth present.
  LayoutWriter w = LayoutFile(game.game_id, a);
  w.Poke("slot_count", 4);
  std::vector<uint8_t> bytes = w.s.Bytes();
  bytes.resize(bytes.size() - 8);
  const std::vector<uint8_t> third(bytes.begin() + long(w.at["third_version"]) - 4, bytes.end());
  bytes.insert(bytes.end(), third.begin(), third.end());
  const std::vector<uint8_t> ids(w.s.Bytes().end() - 8, w.s.Bytes().end());
  bytes.insert(bytes.end(), ids.begin(), ids.end());
  WriteBytes(File("bad.sav"), bytes);
  EXPECT_EQ(LoadMessage(File("bad.sav")), failed);
  EXPECT_EQ(Snapshot(), before);
  // The same file with three slots loads, so only the extra room was at fault.
  w.Poke("slot_count", 3);
  WriteBytes(File("bad.sav"), w.s.Bytes());
  EXPECT_EQ(LoadMessage(File("bad.sav")), "");
}

TEST_F(SaveDamageTest, AFileCutShortAnywhereIsRefused) {
  const LayoutWriter w = LayoutFile(game.game_id, a);
  const std::vector<uint8_t>& bytes = w.s.Bytes();
  Start();
  // Every length short of the whole file, read from memory.
  for (size_t size = 0; size < bytes.size(); ++size) {
    CStream cut(bytes.data(), size);
    RSavedGame saved;
    ASSERT_EQ(ReadSavedGame(*rt, cut, saved), ESavedGameRead::kDamaged) << size;
  }
  // Cut inside each block, through the file: the message, and the game as it was.
  const std::vector<uint8_t> before = Snapshot();
  const std::string failed = std::string(kMsgLoadFailed) + File("cut.sav");
  for (const auto& [field, at] : w.at) {
    WriteBytes(File("cut.sav"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(at) + 2));
    EXPECT_EQ(LoadMessage(File("cut.sav")), failed) << field;
    EXPECT_EQ(Snapshot(), before) << field;
  }
}

TEST_F(SaveDamageTest, AnyFlippedByteIsReadOrRefusedSafely) {
  const std::vector<uint8_t> bytes = LayoutFile(game.game_id, a).s.Bytes();
  Start();
  int refused = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> flipped = bytes;
      flipped[at] ^= flip;
      CStream s(std::move(flipped));
      RSavedGame saved;
      refused += ReadSavedGame(*rt, s, saved) != ESavedGameRead::kOk;
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_F(SaveDamageTest, AMissingFileIsNoError) {
  Start();
  const std::vector<uint8_t> before = Snapshot();
  EXPECT_EQ(LoadMessage(File("none.sav")), "");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace bk
