// A background section large enough to be read on several threads: its records come out
// as when read one by one, and the first failing record in file order decides the result.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "resources/Background_Class.h"
#include "resources/Resource_Tables.h"

namespace bk {
namespace {

enum class Slot { kGood, kEmpty, kWrongVersion, kDamaged };

constexpr int kSide = 128;
constexpr int kSlots = 24;  // about 1.5 MB of barely compressible pixels

TBitmap32 NoisyImage(uint32_t seed) {
  std::mt19937 random(seed);
  TBitmap32 image;
  image.width = kSide;
  image.height = kSide;
  image.pixels.resize(kSide * kSide);
  for (uint32_t& pixel : image.pixels) pixel = random();
  return image;
}

// A section of kSlots backgrounds; slot i is stored as kinds[i] says (good when not
// listed). cut_at >= 0 ends the section in the middle of that slot's compressed bytes.
CStream Section(const std::vector<std::pair<int, Slot>>& kinds, int cut_at = -1) {
  CStream section;
  section.WriteInteger(kSectionVersion);
  section.WriteInteger(kSlots);
  for (int i = 0; i < kSlots; ++i) {
    Slot kind = Slot::kGood;
    for (const auto& [at, k] : kinds)
      if (at == i) kind = k;
    CStream slot;
    slot.WriteBoolean(kind != Slot::kEmpty);
    if (kind != Slot::kEmpty) {
      slot.WriteString("bg" + std::to_string(i));
      CBackground background;
      background.image = NoisyImage(uint32_t(i));
      background.Write(slot);
      if (kind == Slot::kWrongVersion) {
        slot.Seek(4 + 4 + slot.Bytes()[4]);  // flag, name length and name
        slot.WriteInteger(kBackgroundVersion + 1);
      }
    }
    std::vector<uint8_t> packed = DeflateZlib(slot.Bytes(), 1);
    if (kind == Slot::kDamaged) packed[0] = 0;  // not a zlib header
    section.WriteInteger(int32_t(packed.size()));
    if (i == cut_at) {
      section.WriteBytes(packed.data(), packed.size() / 2);
      break;
    }
    section.WriteBytes(packed.data(), packed.size());
  }
  section.Seek(0);
  return section;
}

TEST(LargeSection, RecordsReadAsInFileOrder) {
  CStream section = Section({{3, Slot::kEmpty}, {kSlots - 1, Slot::kEmpty}});
  ASSERT_GT(section.Size(), size_t(1) << 20) << "the section must be large to be spread";
  GameResources res;
  ASSERT_TRUE(ReadBackgroundSection(section, res));
  EXPECT_EQ(section.Position(), section.Size());
  ASSERT_EQ(res.backgrounds.Count(), kSlots);
  for (int i = 0; i < kSlots; ++i) {
    bool empty = i == 3 || i == kSlots - 1;
    ASSERT_EQ(res.backgrounds.Exists(i), !empty) << i;
    if (empty) continue;
    EXPECT_EQ(res.backgrounds.names[size_t(i)], "bg" + std::to_string(i));
    EXPECT_EQ(res.backgrounds.Get(i)->image.pixels, NoisyImage(uint32_t(i)).pixels) << i;
  }
}

TEST(LargeSection, FirstFailingRecordDecides) {
  enum Outcome { kFalse, kThrows };
  struct Case {
    const char* name;
    std::vector<std::pair<int, Slot>> kinds;
    int cut_at;
    Outcome outcome;
    int read_before;  // slots before this one are filled
  };
  const Case cases[] = {
      {"rejected record before a damaged one",
       {{5, Slot::kWrongVersion}, {9, Slot::kDamaged}},
       -1,
       kFalse,
       5},
      {"damaged record before a rejected one",
       {{5, Slot::kDamaged}, {9, Slot::kWrongVersion}},
       -1,
       kThrows,
       5},
      {"rejected record last", {{kSlots - 1, Slot::kWrongVersion}}, -1, kFalse, kSlots - 1},
      {"rejected record before the section is cut", {{3, Slot::kWrongVersion}}, 20, kFalse, 3},
      {"section cut after good records", {}, 20, kThrows, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStream section = Section(c.kinds, c.cut_at);
    GameResources res;
    if (c.outcome == kThrows) {
      EXPECT_THROW(ReadBackgroundSection(section, res), StreamError);
    } else {
      EXPECT_FALSE(ReadBackgroundSection(section, res));
    }
    for (int i = 0; i < res.backgrounds.Count(); ++i)
      EXPECT_EQ(res.backgrounds.Exists(i), i < c.read_before) << i;
  }
}

}  // namespace
}  // namespace bk
