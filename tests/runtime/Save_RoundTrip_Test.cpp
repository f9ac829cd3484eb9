// A saved game restores every stored field: in a fresh run of the game (where every field
// starts at its default, so a field the load missed shows), and in the same run after the
// game has moved on.
#include "Save_Fixture.h"
#include "runtime/Room_Draw.h"
#include "script/Variable_Main.h"

namespace bk {
namespace {

// A visit to room 2 (persistent) that leaves a changed instance there, then room 0
// (persistent) with every instance field set and one instance deactivated; globals set.
// Variable ids follow the order in which names are first compiled, so the game's own code
// names the globals in both runs, as a real game's code does.
constexpr char kGlobals[] =
    "global.n = 5; global.s = 'text'; globalvar gv; gv[2, 3] = 'deep'; return 0";

class SaveRoundTripTest : public SaveTest {
 protected:
  SaveRoundTripTest() { AddCode(a, kEvOther, kOtherUser0 + 5, kGlobals); }
  void BuildState();
};

void SaveRoundTripTest::BuildState() {
  CRuntime& rt = *this->rt;
  Goto(r2);
  FillEveryField(*rt.Room()->FindById(100003), 3);
  rt.Room()->FindById(100003)->persistent = false;  // it stays in room 2
  Goto(0);
  CRunRoom* room0 = rt.Room();
  FillEveryField(*room0->FindById(100001), 1);
  CInstance* second = room0->FindById(100002);
  FillEveryField(*second, 2);
  second->deactivated = true;
  room0->ApplyActivation();
  room0->settings.caption = "changed";
  room0->settings.backgrounds[3].x = 12.5;
  room0->settings.views[5].object = 1;
  room0->settings.views_enabled = true;
  rt.RoomDrawing().last_tile_id = 10000007;
  rt.g.score = 77;
  rt.g.lives = 3;
  rt.g.health = 42.5;
  rt.g.cursor_sprite = 2;
  rt.g.cursor_image = 9;
  rt.g.transition_kind = 4;
  rt.g.automatic_draw = false;
  rt.g.last_instance_id = 100050;
  EXPECT_EQ(
      Exec("global.n = 5; global.s = 'text'; globalvar gv; gv[2, 3] = 'deep'; return 0").Real(), 0);
}

TEST_F(SaveRoundTripTest, AFreshRunGetsEveryFieldBack) {
  Start();
  BuildState();
  const std::vector<uint8_t> before = Snapshot();
  ASSERT_TRUE(rt->SaveGame(File("a.sav")));
  EXPECT_EQ(ReadBytes(File("a.sav")), before);  // the file is the stream, unchanged

  Start();
  ASSERT_NE(Snapshot(), before);
  ASSERT_TRUE(rt->LoadGame(File("a.sav")));
  EXPECT_EQ(Snapshot(), before);

  // The same, read through the game's own eyes.
  EXPECT_EQ(rt->g.room, 0);
  EXPECT_TRUE(rt->RoomVisited(r2));
  EXPECT_FALSE(rt->RoomVisited(r1));
  ASSERT_EQ(rt->Room()->Deactivated().size(), 1u);
  EXPECT_EQ(rt->Room()->Deactivated()[0]->id, 100002);
  EXPECT_TRUE(rt->Room()->Deactivated()[0]->deactivated);
  ASSERT_EQ(rt->Room()->InstanceCount(), 1);
  const CInstance& i = *rt->Room()->InstanceAt(0);
  EXPECT_EQ(i.object, Res().objects.Get(a));
  EXPECT_EQ(i.alarm[11], 30 + 11 + 1);
  EXPECT_EQ(i.path_xstart, 101);
  EXPECT_EQ(i.timeline_speed, 3.5);
  EXPECT_EQ(Exec("return global.s + string(global.n) + gv[2, 3]").ToStdString(), "text5deep");
  EXPECT_EQ(rt->RoomDrawing().last_tile_id, 10000007);
  EXPECT_EQ(rt->g.last_instance_id, 100050);
}

TEST_F(SaveRoundTripTest, LoadingAfterMovingOnRestoresTheOldRooms) {
  const int32_t counter = AddObject("counter");
  AddCode(counter, kEvAlarm, 0, "global.rang += 1");
  Start();
  Exec("global.rang = 0; return 0");
  CInstance* inst = rt->CreateInstance(counter, 5, 5);
  inst->alarm[0] = 2;
  const int32_t id = inst->id;
  rt->SaveGame(File("b.sav"));
  // Moving on: a non-persistent room, the old room 0 instance gone, the alarm run down.
  rt->RunStep();
  rt->RunStep();
  EXPECT_EQ(Exec("return global.rang").Real(), 1);
  Goto(r2);
  Goto(r1);
  ASSERT_TRUE(rt->LoadGame(File("b.sav")));
  EXPECT_EQ(rt->g.room, 0);
  EXPECT_FALSE(rt->RoomVisited(r2));  // visited after the save
  EXPECT_EQ(Exec("return global.rang").Real(), 0);
  CInstance* back = rt->Room()->FindById(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->alarm[0], 2);
  rt->RunStep();
  rt->RunStep();
  EXPECT_EQ(Exec("return global.rang").Real(), 1);
}

}  // namespace
}  // namespace bk
