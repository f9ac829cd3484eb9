// A file built by hand in the stored layout loads into the fields it names, and the game
// writes the very same bytes back: the byte layout is the one other runners read and write.
#include "Save_Fixture.h"
#include "runtime/Room_Draw.h"
#include "script/Variable_Main.h"

namespace bk {
namespace {

using SaveLayoutTest = SaveTest;

TEST_F(SaveLayoutTest, AHandBuiltFileLoadsAndIsWrittenBackByteForByte) {
  const std::vector<uint8_t> bytes = LayoutFile(game.game_id, a).s.Bytes();
  WriteBytes(File("hand.sav"), bytes);
  Start();
  ASSERT_EQ(LoadMessage(File("hand.sav")), "");

  EXPECT_EQ(rt->g.room, r2);
  EXPECT_EQ(rt->g.transition_kind, 1);
  EXPECT_EQ(rt->g.score, 10);
  EXPECT_EQ(rt->g.lives, 2);
  EXPECT_EQ(rt->g.health, 55.5);
  EXPECT_EQ(rt->g.cursor_image, 3);
  EXPECT_EQ(rt->g.last_instance_id, 100020);
  EXPECT_EQ(rt->RoomDrawing().last_tile_id, 10000003);
  EXPECT_TRUE(rt->RoomVisited(0));
  EXPECT_FALSE(rt->RoomVisited(r1));
  EXPECT_EQ(state->globalvar_flags, (std::vector<uint8_t>{0, 1, 0}));
  RValue v;
  ASSERT_TRUE(GlobalGet(*state, 100006, 32000 + 0, v));
  EXPECT_EQ(v.ToStdString(), "x");

  const CRunRoom& room = *rt->Room();
  EXPECT_EQ(room.settings.caption, "third");
  EXPECT_EQ(room.settings.width, 800);
  EXPECT_EQ(room.settings.background_color, 0x102030);
  EXPECT_EQ(room.settings.creation_code, "room code");
  EXPECT_TRUE(room.settings.backgrounds[1].visible);
  EXPECT_EQ(room.settings.backgrounds[5].x, 5);
  EXPECT_EQ(room.settings.backgrounds[5].horizontal_speed, 0.5);
  EXPECT_TRUE(room.settings.views[0].visible);
  EXPECT_EQ(room.settings.views[3].view_x, 3);
  ASSERT_EQ(room.settings.tiles.size(), 1u);
  EXPECT_EQ(room.settings.tiles[0].id, 10000002);
  EXPECT_EQ(room.settings.tiles[0].depth, 100);
  ASSERT_EQ(room.InstanceCount(), 1);
  const CInstance& i = *room.InstanceAt(0);
  EXPECT_EQ(i.id, 100012);
  EXPECT_EQ(i.object_index, a);
  EXPECT_EQ(i.object, Res().objects.Get(a));
  EXPECT_EQ(i.x, 22);
  EXPECT_EQ(i.direction, 90);
  EXPECT_EQ(i.gravity_direction, 270);
  EXPECT_EQ(i.alarm[4], 52);
  EXPECT_EQ(i.path_endaction, 1);
  EXPECT_EQ(i.path_ystart, 8);
  EXPECT_TRUE(i.timeline_loop);
  EXPECT_EQ(room.FindById(100012), &i);
  ASSERT_TRUE(i.variables.Get(100100, 0, v));
  EXPECT_EQ(v.Real(), 12);
  ASSERT_EQ(room.Deactivated().size(), 1u);
  EXPECT_EQ(room.Deactivated()[0]->id, 100013);
  EXPECT_EQ(room.ObjectInstances(a).size(), 1u);  // the deactivated one is in no list

  EXPECT_EQ(Snapshot(), bytes);
}

TEST_F(SaveLayoutTest, ABoolIsTrueFromOneUp) {
  LayoutWriter w = LayoutFile(game.game_id, a);
  // The automatic-draw flag sits just before the global variables' 700.
  const size_t draw = size_t(w.at["version"]) + 9 * 4 + 8 - 4;
  for (int32_t stored : {0, 1, 2, -1}) {
    std::memcpy(w.s.Data() + draw, &stored, 4);
    WriteBytes(File("bool.sav"), w.s.Bytes());
    Start();
    ASSERT_EQ(LoadMessage(File("bool.sav")), "");
    EXPECT_EQ(rt->g.automatic_draw, stored >= 1) << stored;
  }
}

}  // namespace
}  // namespace bk
