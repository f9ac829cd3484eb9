// Events created on demand, the room's stretch rule and its per-object tables.
#include <gtest/gtest.h>

#include "resources/Resource_Fixture.h"

namespace bk {
namespace {

// Runs Objects events and parent tables and Rooms stretch, instance tables and record layout
// through their writers and readers, often on hand-built byte streams. ReadObject rewinds the
// stream before reading and flags a failed read as a test failure.
CObject ReadObject(CStream& s) {
  s.Seek(0);
  CObject o;
  EXPECT_TRUE(o.Read(s));
  return o;
}

TEST(Objects, StoredEventCreatesEveryLowerNumberOfItsTypeOnly) {
  CStream s;
  s.WriteInteger(kObjectVersion);
  // The header integers are followed by one event list for each type 0 through 11; each list ends
  // at -1.
  for (int32_t v : {-1, 0, 1, 0, 0, -1, -1, 11}) s.WriteInteger(v);
  for (int type = 0; type <= 11; ++type) {
    if (type == 3) {
      // Storing only event number 2 of type 3 makes the reader create numbers 0 and 1 empty, so
      // type 3 ends with three events, the last holding the action.
      s.WriteInteger(2);
      CEvent e;
      e.actions.push_back(CAction::CodeAction("a = 1;"));
      e.Write(s);
    }
    s.WriteInteger(-1);  // a list that begins with -1 holds no events
  }
  CObject o = ReadObject(s);
  ASSERT_EQ(o.events[3].size(), 3u);
  EXPECT_EQ(o.events[3][0].ActionCount(), 0);
  EXPECT_EQ(o.events[3][1].ActionCount(), 0);
  EXPECT_EQ(o.events[3][2].ActionCount(), 1);
  for (int type = 0; type < kEventTypes; ++type)
    if (type != 3) {
      EXPECT_TRUE(o.events[size_t(type)].empty()) << type;
    }
  // GetEvent gives null for type 12 and for a negative number, and FindEvent gives null for a
  // number it would have to create.
  EXPECT_EQ(o.GetEvent(12, 0), nullptr);
  EXPECT_EQ(o.GetEvent(0, -1), nullptr);
  EXPECT_EQ(o.FindEvent(3, 5), nullptr);
}

TEST(Objects, CollisionEventNumbersMayNameAnyObjectOfTheGame) {
  GameFile game = test::RichGame();
  for (int i = 0; i < 300; ++i) game.resources.objects.Add("obj_" + std::to_string(i));
  // GetEvent(4, 299) creates numbers 0 through 299 of type 4; the number is accepted because the
  // game now has more than 299 objects.
  game.resources.objects.Get(0)->GetEvent(4, 299)->actions.push_back(CAction::CodeAction("x = 1;"));
  GameFile back = test::ReadBack(game);
  EXPECT_EQ(back.resources.objects.Get(0)->events[4].size(), 300u);
}

TEST(Rooms, StretchedLayersTakeTheirScaleFromTheBackground) {
  ResourceTable<CBackground> backgrounds;
  backgrounds.Add("wide").image = TBitmap32(200, 120);
  backgrounds.AddEmpty();
  CRoom room;
  room.width = 640;
  room.height = 480;
  // Only layer 0 has both a real background and stretch: 640 / 200 = 3.2 and 480 / 120 = 4.0.
  // Layer 1 has no background, layer 2 names an empty slot and layer 3 is not stretched, so all
  // three keep scale 1.
  room.backgrounds[0] = {.background = 0, .stretch = true};
  room.backgrounds[1] = {.background = -1, .stretch = true};
  room.backgrounds[2] = {.background = 1, .stretch = true};
  room.backgrounds[3] = {.background = 0, .stretch = false};
  CStream s;
  room.Write(s);
  s.Seek(0);
  CRoom read;
  ASSERT_TRUE(read.Read(s, backgrounds, {}));
  EXPECT_DOUBLE_EQ(read.backgrounds[0].x_scale, 3.2);
  EXPECT_DOUBLE_EQ(read.backgrounds[0].y_scale, 4.0);
  for (int i : {1, 2, 3}) {
    EXPECT_EQ(read.backgrounds[size_t(i)].x_scale, 1) << i;
    EXPECT_EQ(read.backgrounds[size_t(i)].y_scale, 1) << i;
  }
  // Blend and view angle come out at their defaults after reading.
  EXPECT_EQ(read.backgrounds[0].blend, 0xFFFFFF);
  EXPECT_EQ(read.views[0].angle, 0);
}

TEST(Rooms, PerObjectTablesFollowTheParentChain) {
  ResourceTable<CObject> objects;
  objects.Add("base");               // 0
  objects.Add("middle").parent = 0;  // 1
  objects.Add("leaf").parent = 1;    // 2
  objects.AddEmpty();                // 3
  objects.Add("orphan").parent = 3;  // 4: its parent slot is empty
  objects.Add("loop_a").parent = 6;  // 5
  objects.Add("loop_b").parent = 5;  // 6: a parent loop ends, it does not hang
  CRoom room;
  // The instances use objects 2, 0, 4, 9 and 5; object 9 is outside the table of seven, so it
  // appears in no per-object list.
  room.instances = {{0, 0, 2, 100001, ""},
                    {0, 0, 0, 100002, ""},
                    {0, 0, 4, 100003, ""},
                    {0, 0, 9, 100004, ""},
                    {0, 0, 5, 100005, ""}};
  CStream s;
  room.Write(s);
  s.Seek(0);
  CRoom read;
  ASSERT_TRUE(read.Read(s, {}, objects));
  using L = std::vector<int32_t>;
  EXPECT_EQ(read.instances_by_object.size(), 7u);
  EXPECT_EQ(read.instances_by_object[2], (L{0}));
  EXPECT_EQ(read.instances_by_object[0], (L{1}));
  // Instance 0 (leaf, via middle) and instance 1 (base itself) both count under base.
  EXPECT_EQ(read.instances_by_ancestor[0], (L{0, 1}));
  EXPECT_EQ(read.instances_by_ancestor[1], (L{0}));
  EXPECT_EQ(read.instances_by_ancestor[4], (L{2}));
  // Orphan's instance lists itself but not its empty parent slot 3; loop_a's instance still
  // reaches loop_b, and reading stops instead of looping.
  EXPECT_TRUE(read.instances_by_ancestor[3].empty());
  EXPECT_FALSE(read.instances_by_ancestor[6].empty());
}

TEST(Rooms, EmptyRoomReadsTwoZeroCountsAfterTheViews) {
  CStream s;
  CRoom().Write(s);
  // A default room ends with two zero counts, the last eight bytes.
  s.Seek(s.Size() - 8);
  EXPECT_EQ(s.ReadInteger(), 0);
  EXPECT_EQ(s.ReadInteger(), 0);
}

TEST(Rooms, RoomOrderMustNameARoom) {
  // A room order with zero or a negative count is rejected.
  for (int32_t count : {0, -1}) {
    CStream s;
    s.WriteInteger(kRoomOrderVersion);
    s.WriteInteger(count);
    s.Seek(0);
    GameResources res;
    EXPECT_FALSE(ReadRoomOrderSection(s, res)) << count;
  }
}

}  // namespace
}  // namespace bk
