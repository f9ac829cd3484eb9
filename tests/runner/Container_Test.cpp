/*
 * Tests how a game is found inside a larger file, how its body is scrambled and read back, and how
 * a written game reads back. LocateGameFile is shown to match at offset 0 and at kFirstCandidate
 * plus multiples of kCandidateStep, and nowhere between them. Empty, short and truncated inputs
 * give no position rather than an error. A candidate whose magic is followed by kGameVersion wins
 * over an earlier one without it; if no candidate has the version, the first one holding the magic
 * is returned. ScrambleBody is checked as an exact inverse of both unscramble routines, and
 * WriteGameFile and ReadGameFile as a round trip whose second write repeats the first bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "resources/Game_File.h"

namespace bk {
namespace {

// Builds a zeroed file of size bytes with the four bytes of kGameMagic copied at pos in host byte
// order. pos + 4 must not exceed size.
std::vector<uint8_t> WithMagicAt(size_t size, size_t pos) {
  std::vector<uint8_t> file(size, 0);
  int32_t magic = kGameMagic;
  std::memcpy(file.data() + pos, &magic, 4);
  return file;
}

TEST(LocateGameFileTest, CandidatePositions) {
  EXPECT_EQ(LocateGameFile(WithMagicAt(100, 0)), 0u);
  // Candidates run kFirstCandidate, then plus kCandidateStep, then plus 2 * kCandidateStep; this
  // is the last of those three.
  size_t third = kFirstCandidate + 2 * kCandidateStep;
  EXPECT_EQ(LocateGameFile(WithMagicAt(third + 100, third)), third);
  // Magic between candidates is not found.
  EXPECT_FALSE(LocateGameFile(WithMagicAt(third + 100, third + 4)));
  // The last candidate has fewer than four bytes left: no magic, not a read error.
  std::vector<uint8_t> cut = WithMagicAt(third + 4, third);
  // Keeps only three bytes at the candidate, one short of the magic, so the search has to stop
  // without reading past the end.
  cut.resize(third + 3);
  EXPECT_FALSE(LocateGameFile(cut));
  EXPECT_FALSE(LocateGameFile(std::vector<uint8_t>()));
  // One byte shorter than kFirstCandidate, so only offset 0 can be tested, and it holds zeros.
  EXPECT_FALSE(LocateGameFile(std::vector<uint8_t>(kFirstCandidate - 1, 0)));
}

// A program with the magic number in its own bytes at a candidate: the game appended after
// it is still found; with no game of our version the first candidate stands.
TEST(LocateGameFileTest, ChanceMagicBeforeTheGameIsPassedOver) {
  // second and third are the second and third candidates counted from kFirstCandidate.
  const size_t second = kFirstCandidate + kCandidateStep, third = second + kCandidateStep;
  std::vector<uint8_t> file = WithMagicAt(third + 100, second);
  // The magic alone, with zeros after it, is still returned when no later candidate has the
  // version.
  EXPECT_EQ(LocateGameFile(file), second);
  int32_t magic = kGameMagic, version = kGameVersion;
  std::memcpy(file.data() + third, &magic, 4);
  std::memcpy(file.data() + third + 4, &version, 4);
  // Magic followed by kGameVersion at the third candidate now beats the second, which has zeros
  // where the version would be.
  EXPECT_EQ(LocateGameFile(file), third);
  // A candidate with our version right at the start wins.
  std::vector<uint8_t> bare = WithMagicAt(third + 100, 0);
  std::memcpy(bare.data() + 4, &version, 4);
  std::memcpy(bare.data() + third, &magic, 4);
  // Offset 0 has both magic and version, so the later magic-only candidate is never preferred.
  EXPECT_EQ(LocateGameFile(bare), 0u);
}

// The lengths include zero and one and values on both sides of 64 and 256, plus a few larger ones.
// Each length is scrambled with two seeds and read back two ways.
TEST(ScrambleTest, RoundTripsForEveryLength) {
  std::mt19937 random(42);
  for (size_t length :
       {0u, 1u, 2u, 64u, 65u, 66u, 255u, 256u, 257u, 4352u, 4353u, 4609u, 1000003u}) {
    std::vector<uint8_t> plain(length);
    for (uint8_t& b : plain) b = uint8_t(random());
    for (uint32_t seed : {0u, 99u}) {
      CStream stored;
      // The second option field is derived from the seed (0 or 99 % 7 = 1) and the third is fixed
      // at 4.
      ScrambleBody(stored, plain, {seed, int32_t(seed % 7), 4});
      stored.Seek(0);
      // The copy is taken after seeking to 0, so it also starts at the body and is not affected by
      // the read from stored that follows.
      CStream copy = stored;
      EXPECT_EQ(UnscrambleBody(stored).Bytes(), plain) << length;
      // UnscrambleBody must consume the whole scrambled body, leaving the position at the stream's
      // end.
      EXPECT_EQ(stored.Position(), stored.Size()) << "source left after the body";
      EXPECT_EQ(UnscrambleBodyInPlace(copy).Bytes(), plain) << length;
    }
  }
}

// With options {5, 2, 3}, the stream starts with the integers 2 and 3.
TEST(ScrambleTest, SingleByteIsUnchangedAndLayoutIsAsStored) {
  CStream stored;
  ScrambleBody(stored, std::vector<uint8_t>{0xA7}, {5, 2, 3});
  stored.Seek(0);
  EXPECT_EQ(stored.ReadInteger(), 2);
  EXPECT_EQ(stored.ReadInteger(), 3);
  // The skip is 2 * 4 + 256 + 3 * 4 = 276 bytes: the two stored counts times four bytes each,
  // around a 256-byte block.
  stored.Skip(2 * 4 + 256 + 3 * 4);
  EXPECT_EQ(stored.ReadInteger(), 1);
  // A one-byte body is stored unchanged.
  EXPECT_EQ(stored.Data()[stored.Position()], 0xA7);
  stored.Seek(0);
  EXPECT_EQ(UnscrambleBody(stored).Bytes(), std::vector<uint8_t>{0xA7});
}

// Identical options give identical bytes. Changing only the seed from 11 to 12 changes the output,
// so the seed drives the scramble.
TEST(ScrambleTest, TheSameSeedGivesTheSameBytes) {
  std::vector<uint8_t> plain(5000, 3);
  CStream a, b, c;
  ScrambleBody(a, plain, {11, 3, 5});
  ScrambleBody(b, plain, {11, 3, 5});
  ScrambleBody(c, plain, {12, 3, 5});
  EXPECT_EQ(a.Bytes(), b.Bytes());
  EXPECT_NE(a.Bytes(), c.Bytes());
}

// Sets each header field to a non-default value, writes the game, and checks that every field
// comes back from ReadGameFile.
TEST(GameFileTest, WrittenGameReadsBackWithEveryHeaderField) {
  GameFile game = MinimalGame();
  game.debug_flag = true;
  game.game_id = 424242;
  for (int i = 0; i < 16; ++i) game.game_guid[i] = uint8_t(i * 17);
  game.body_padding = {7, -8, 9};
  game.helper_file = {1, 2, 3, 4};
  game.settings.Scaling = 50;
  game.resources.constant_names = {"SPEED"};
  game.resources.constant_values = {"4"};
  game.resources.library_init_code = {"a = 1", "b = 2"};
  game.resources.game_information.text = "{\\rtf1 hello}";
  // The same options are passed again in the second write, so the final byte comparison is like
  // for like.
  std::vector<uint8_t> bytes = WriteGameFile(game, {{9, 1, 2}, true, {}});

  CStream file(bytes);
  GameFile back;
  ASSERT_EQ(ReadGameFile(file, back), ReadResult::kOk);
  EXPECT_TRUE(back.debug_flag);
  EXPECT_EQ(back.game_id, 424242);
  EXPECT_EQ(back.game_guid, game.game_guid);
  EXPECT_EQ(back.body_padding, game.body_padding);
  // helper_name is not set by this test, yet it reads back as a fixed name.
  EXPECT_EQ(back.helper_name, "D3DX8.dll");
  EXPECT_EQ(back.helper_file, game.helper_file);
  EXPECT_EQ(back.settings.Scaling, 50);
  EXPECT_EQ(back.resources.constant_names, game.resources.constant_names);
  EXPECT_EQ(back.resources.library_init_code, game.resources.library_init_code);
  EXPECT_EQ(back.resources.game_information.text, "{\\rtf1 hello}");
  // room_order is not set by this test either, and it reads back as {0}.
  EXPECT_EQ(back.resources.room_order, std::vector<int32_t>{0});
  // Written again, it gives the same bytes.
  EXPECT_EQ(WriteGameFile(back, {{9, 1, 2}, true, {}}), bytes);
}

TEST(GameFileTest, EmbeddedGameIsFoundAtTheNextCandidate) {
  GameFile game = MinimalGame();
  WriteOptions options;
  options.bare = false;
  // The prefix is kFirstCandidate + 5 bytes of 0xCC, which passes the first candidate, so the game
  // is expected at the next one.
  options.runner_prefix.assign(kFirstCandidate + 5, 0xCC);
  std::vector<uint8_t> bytes = WriteGameFile(game, options);
  EXPECT_EQ(LocateGameFile(bytes), kFirstCandidate + kCandidateStep);
  CStream file(bytes);
  GameFile back;
  EXPECT_EQ(ReadGameFile(file, back), ReadResult::kOk);
}

// The writer accepts an empty room order, but the reader refuses it with kResourceData.
TEST(GameFileTest, EmptyRoomOrderIsRejected) {
  GameFile game = MinimalGame();
  game.resources.room_order.clear();
  CStream file(WriteGameFile(game));
  GameFile back;
  EXPECT_EQ(ReadGameFile(file, back), ReadResult::kResourceData);
}

}  // namespace
}  // namespace bk
