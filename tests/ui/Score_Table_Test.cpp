// The highscore table: its stored text, the insertion rule and the functions over the
// registry.
#include <gtest/gtest.h>

#include "UI_Fixture.h"
#include "ui/Run_Score.h"

namespace bk {
namespace {

// Worked by hand: 300 is 0x12C, so the bytes are 2C 01, fourteen zeros, then "A" (41) and
// "l" (6C); byte i becomes byte + i + 1, and each byte is two letters from "A".
TEST(ScoreText, MatchesHandComputedExample) {
  const std::string expected = "COAEAEAFAGAHAIAJAKALAMANAOAPBABBFDHP";
  EXPECT_EQ(EncodeScoreRank(300, "Al", 1), expected);
  auto entry = DecodeScoreRank(expected, 1);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->value, 300);
  EXPECT_EQ(entry->name, "Al");
}

TEST(ScoreText, ShiftWrapsAroundAByte) {
  // Byte 17 is FF: FF + 17 + 1 = 0x111, kept as 0x11.
  const std::string text = EncodeScoreRank(0, "\xFF", 1);
  EXPECT_EQ(text.substr(32), "BB");
}

TEST(ScoreText, RoundTripsValuesNamesAndGameIds) {
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte += char(c);
  const struct {
    int32_t value;
    std::string name;
    int32_t game_id;
  } cases[] = {
      {0, "", 0},
      {123456789, "player", 20260812},
      {-5, "minus", 3},
      {INT32_MAX, every_byte, -77},
      {INT32_MIN, "x", 255},
  };
  for (const auto& c : cases) {
    const std::string text = EncodeScoreRank(c.value, c.name, c.game_id);
    EXPECT_EQ(text.size(), 2 * (16 + c.name.size()));
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);
    auto back = DecodeScoreRank(text, c.game_id);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->value, c.value);
    EXPECT_EQ(back->name, c.name);
  }
}

TEST(ScoreText, UnreadableTextIsNoRank) {
  const std::string good = EncodeScoreRank(10, "ok", 1);
  for (const std::string& bad :
       {good.substr(1), good.substr(0, 30), good + "A", std::string(36, 'Q'), std::string(36, 'a'),
        good.substr(0, 34) + "A!"})
    EXPECT_FALSE(DecodeScoreRank(bad, 1)) << bad;
}

TEST(ScoreInsert, FollowsTheInsertionRule) {
  CScoreTable::Ranks ranks;
  ranks.fill({"<nobody>", 0});
  EXPECT_EQ(CScoreTable::Insert(ranks, "zero", 0), 0);  // not strictly above anything
  EXPECT_EQ(CScoreTable::Insert(ranks, "a", 1), 1);
  for (int v : {50, 40, 30, 20}) CScoreTable::Insert(ranks, "p" + std::to_string(v), v);
  // Ranks now 50 40 30 20 1 0...: a tie with rank 3 goes below it.
  EXPECT_EQ(CScoreTable::Insert(ranks, "tie", 30), 4);
  EXPECT_EQ(ranks[2].name, "p30");
  EXPECT_EQ(ranks[3].name, "tie");
  EXPECT_EQ(ranks[4].name, "p20");
  // A full table drops rank 10.
  for (int v = 100; v < 110; ++v) CScoreTable::Insert(ranks, "h", v);
  EXPECT_EQ(ranks[9].value, 100);
  EXPECT_EQ(CScoreTable::Insert(ranks, "low", 100), 0);
}

class ScoreFunctionTest : public UITest {};

TEST_F(ScoreFunctionTest, EmptyTableReadsNobody) {
  MakeUI();
  EXPECT_EQ(Text("return highscore_name(1);"), "<nobody>");
  EXPECT_EQ(Real("return highscore_value(10);"), 0);
  EXPECT_EQ(Text("return highscore_name(11);"), "");
}

TEST_F(ScoreFunctionTest, AddStoresInTheRegistryPerGame) {
  MakeUI(11);
  Exec("highscore_add(\"ann\", 5); highscore_add(\"bob\", 9); highscore_add(\"cy\", 5);");
  EXPECT_EQ(Text("return highscore_name(1) + highscore_name(2) + highscore_name(3);"), "bobanncy");
  EXPECT_EQ(Real("return highscore_value(1);"), 9);
  platform::CRegistry registry(folder / "registry");
  auto stored = registry.Read(platform::RegistryRoot::kCurrentUser,
                              "\\Software\\Brovik\\Scores\\11", "Rank1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->text, EncodeScoreRank(9, "bob", 11));

  MakeUI(12);  // another game keeps a table of its own
  EXPECT_EQ(Text("return highscore_name(1);"), "<nobody>");
  MakeUI(11);
  EXPECT_EQ(Text("return highscore_name(1);"), "bob");
  Exec("highscore_set_strings(\"Best\", \"-\", \"Esc\"); highscore_clear();");
  EXPECT_EQ(Text("return highscore_name(1);"), "-");
}

TEST_F(ScoreFunctionTest, DamagedRankReadsEmpty) {
  MakeUI(3);
  platform::CRegistry registry(folder / "registry");
  platform::RegistryValue bad;
  bad.text = "AQAQ";
  registry.Write(platform::RegistryRoot::kCurrentUser, "\\Software\\Brovik\\Scores\\3", "Rank2",
                 bad);
  EXPECT_EQ(Text("return highscore_name(2);"), "<nobody>");
  Exec("highscore_add(\"x\", 1);");  // the table is written whole again
  EXPECT_EQ(Text("return highscore_name(2);"), "<nobody>");
}

TEST_F(ScoreFunctionTest, AddCurrentAsksForANameWhenTheScoreRanks) {
  MakeUI();
  Exec("score = 0;");
  // Equal to rank 10: the name is asked for, and nothing is added.
  Answer("tied");
  Exec("highscore_add_current();");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "You reached a place in the highscore table.\rPlease provide your name.");
  EXPECT_EQ(Real("return highscore_value(1);"), 0);
  EXPECT_EQ(Text("return highscore_name(1);"), "<nobody>");
  // Without an answer the default name is taken.
  Exec("score = 70; highscore_add_current();");
  EXPECT_EQ(Text("return highscore_name(1);"), "player");
  EXPECT_EQ(Real("return highscore_value(1);"), 70);
}

TEST_F(ScoreFunctionTest, ShowInsertsTheScoreWithTheTypedName) {
  MakeUI();
  Exec("highscore_add(\"old\", 50);");
  Answer("newcomer");
  out.clear();
  Exec("highscore_show(60);");
  EXPECT_EQ(Text("return highscore_name(1);"), "newcomer");
  EXPECT_EQ(Text("return highscore_name(2);"), "old");
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("1.   60"), std::string::npos) << out.back();
  // A score that ranks nowhere only shows the table.
  Exec("highscore_show(0);");
  EXPECT_EQ(Text("return highscore_name(3);"), "<nobody>");
}

}  // namespace
}  // namespace bk
