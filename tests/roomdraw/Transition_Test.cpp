// Room transitions: the first and last frames of every built-in kind and a frame half-way,
// the transition played by a room change, user-defined kinds, and transition_steps.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "graphics/Graphics_Transition.h"
#include "roomdraw/RoomDraw_Fixture.h"
#include "runtime/Room_Draw.h"
#include "support/Offscreen_Frame.h"

namespace bk {
namespace {

// All frames are 64 × 48; the old room is red and the new room is blue.
constexpr int kW = 64, kH = 48;
constexpr int kOld = kRed, kNew = kBlue;

class TransitionFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // A non-empty string from OpenOffscreenFrame is the reason no frame could be opened, and the
    // test is skipped.
    if (const std::string why = test::OpenOffscreenFrame(g_, kW, kH); !why.empty())
      GTEST_SKIP() << why;
    old_ = Filled(kOld);
    new_ = Filled(kNew);
  }
  // Creates a surface filled with one colour, then resets the target so later drawing goes back to
  // the screen.
  int Filled(int color) {
    const int s = g_.surfaces->surface_create(kW, kH);
    EXPECT_TRUE(g_.surfaces->surface_set_target(s));
    g_.device.clear(color);
    g_.surfaces->surface_reset_target();
    return s;
  }
  void Frame(int kind, double t, int steps = 1) {
    // The frame is cleared to green first, so any pixel the transition leaves undrawn reads as
    // green.
    g_.device.clear(kGreen);
    draw_transition(g_, kind, old_, new_, kW, kH, t, steps);
  }
  int Pixel(int x, int y) { return g_.device.get_pixel(x, y); }

  CGraphics g_;
  int old_ = -1, new_ = -1;
};

// For each kind, t = 0 must show only the old room at every probe and t = 1 only the new room. At
// t = 0.5, the listed points show which room has reached where; kinds 20 and 21 give no half-way
// points.
TEST_F(TransitionFrames, FirstFrameShowsTheOldRoomAndLastTheNew) {
  using Point = std::pair<int, int>;
  struct Case {
    int kind;
    std::optional<Point> new_half, old_half;  // where each room shows half-way
  };
  const Point left{8, 24}, right{56, 24}, top{32, 6}, bottom{32, 42}, centre{32, 24}, corner{2, 2};
  const std::vector<Case> cases = {
      {1, left, right},
      {2, right, left},
      {3, top, bottom},
      {4, bottom, top},
      {5, centre, corner},
      {6, left, right},
      {7, right, left},
      {8, top, bottom},
      {9, bottom, top},
      // Two bands for one step: each band half uncovered from its own edge.
      {10, Point{8, 24}, Point{24, 24}},
      {11, Point{24, 24}, Point{8, 24}},
      {12, Point{32, 6}, Point{32, 18}},
      {13, Point{32, 18}, Point{32, 6}},
      {14, left, right},
      {15, right, left},
      {16, top, bottom},
      {17, bottom, top},
      {18, centre, corner},
      {19, centre, corner},
      {20, {}, {}},
      {21, {}, {}}};
  // The probes are the four corners and the centre.
  const Point probes[] = {{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {kW / 2, kH / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Frame(c.kind, 0);
    for (auto [x, y] : probes) EXPECT_EQ(Pixel(x, y), kOld) << "first frame at " << x << "," << y;
    Frame(c.kind, 1);
    for (auto [x, y] : probes) EXPECT_EQ(Pixel(x, y), kNew) << "last frame at " << x << "," << y;
    Frame(c.kind, 0.5);
    if (c.new_half) {
      EXPECT_EQ(Pixel(c.new_half->first, c.new_half->second), kNew);
    }
    if (c.old_half) {
      EXPECT_EQ(Pixel(c.old_half->first, c.old_half->second), kOld);
    }
  }
  // Kind 0 draws nothing; the fade passes through black.
  Frame(0, 0.5);
  EXPECT_EQ(Pixel(10, 10), kGreen);
  Frame(21, 0.5);
  EXPECT_EQ(Pixel(10, 10), kBlack);
}

// Kinds 1 to 21 exist from the start and 0 does not. Defining kind 0 or 1000000 is refused, while
// 999999 and 5000 are accepted. user() returns the stored name and code for a defined kind.
TEST(TransitionTable, BuiltInAndUserKinds) {
  CTransitions t;
  EXPECT_FALSE(t.transition_exists(0));
  EXPECT_TRUE(t.transition_exists(1));
  EXPECT_TRUE(t.transition_exists(21));
  EXPECT_FALSE(t.transition_exists(22));
  EXPECT_FALSE(t.transition_define(0, 100000, "s"));
  EXPECT_FALSE(t.transition_define(1000000, 100000, "s"));
  EXPECT_TRUE(t.transition_define(999999, 100000, "s"));
  EXPECT_TRUE(t.transition_exists(999999));
  EXPECT_TRUE(t.transition_define(5000, 100001, "other"));
  ASSERT_NE(t.user(999999), nullptr);
  EXPECT_EQ(t.user(999999)->name, "s");
  EXPECT_EQ(t.user(5000)->code, 100001);
  EXPECT_FALSE(t.transition_exists(5001));
}

class RoomChangeTransition : public RoomDrawTest {
 protected:
  // Two rooms, red then blue; the first asks for the second in its first step.
  void TwoRooms(const std::string& before_goto) {
    // The red room is entered first and the blue one follows, as the first room added is where the
    // game starts.
    const int32_t a = AddPlainRoom(kW, kH, kOld);
    AddPlainRoom(kW, kH, kNew);
    const int32_t o = AddDrawnObject(-1, 0);
    AddCode(o, kEvStep, 0, before_goto + "; room_goto_next()");
    Place(a, o, 0, 0, 100001);
  }
};

// Kind 20 over 3 steps plays inside HandlePending. Afterwards the new room is shown,
// transition_kind is back to 0, both surfaces are freed, and the screen is the target again.
TEST_F(RoomChangeTransition, PlayedAtTheChangeThenGone) {
  TwoRooms("transition_steps = 3; transition_kind = 20");
  Start();
  EXPECT_EQ(Pixel(10, 10), kOld);
  rt->RunStep();
  rt->HandlePending();
  EXPECT_EQ(rt->g.room, 2);
  EXPECT_EQ(Pixel(10, 10), kNew);
  EXPECT_EQ(rt->g.transition_kind, 0);
  const CTransitions& t = rt->RoomDrawing().transitions;
  EXPECT_FALSE(t.prepared());
  EXPECT_FALSE(G().surfaces->surface_exists(0));
  EXPECT_FALSE(G().surfaces->surface_exists(1));
  EXPECT_EQ(G().surfaces->current_target(), -1);
  rt->RunStep();
  EXPECT_EQ(Pixel(10, 10), kNew);  // later frames land on the screen
}

// The script receives the width and height in argument2 and argument3 and the progress in
// argument4. With 2 steps it is called at 0, 0.5 and 1, three calls in all.
TEST_F(RoomChangeTransition, UserKindRunsItsScriptEveryStep) {
  CScript s;
  s.source =
      "show_debug_message(string(argument2) + 'x' + string(argument3) + ' ' + string(argument4))";
  Res().scripts.Add("fold", s);
  TwoRooms("transition_define(1234, 'fold'); transition_steps = 2; transition_kind = 1234");
  Start();
  // The kind is defined only by the step code, so it does not exist yet.
  EXPECT_EQ(Exec("return transition_exists(1234)").Real(), 0);
  rt->RunStep();
  EXPECT_EQ(Exec("return transition_exists(1234)").Real(), 1);
  out.clear();
  rt->HandlePending();
  EXPECT_EQ(Output("|"), "64x48 0|64x48 0.50|64x48 1");
  EXPECT_FALSE(rt->RoomDrawing().transitions.prepared());
}

TEST_F(RoomChangeTransition, FailingUserKindIsReportedAndTheGameGoesOn) {
  CScript s;
  s.source = "show_debug_message('frame'); undefined_variable_here += 1";
  Res().scripts.Add("broken", s);
  TwoRooms("transition_define(40, 'broken'); transition_kind = 40");
  Start();
  rt->RunStep();
  out.clear();
  rt->HandlePending();
  // Only one "frame" is printed: the first call fails and ends the transition.
  EXPECT_EQ(Output(), "frame");  // the first frame fails; no more are tried
  EXPECT_EQ(state->error.last, "ERROR in transition function broken");
  EXPECT_FALSE(rt->fatal);
  EXPECT_FALSE(rt->RoomDrawing().transitions.prepared());
  EXPECT_EQ(G().surfaces->current_target(), -1);
}

TEST_F(RoomChangeTransition, NoTransitionWhenTheNewRoomIsNotDrawn) {
  // Automatic drawing off: the prepared picture is dropped and the screen stays the target.
  TwoRooms("transition_kind = 1; set_automatic_draw(false)");
  Start();
  rt->RunStep();
  rt->HandlePending();
  EXPECT_FALSE(rt->RoomDrawing().transitions.prepared());
  EXPECT_EQ(G().surfaces->current_target(), -1);
  // The kind stays 1, since no transition was played.
  EXPECT_EQ(rt->g.transition_kind, 1);
  Exec("screen_redraw()");
  EXPECT_EQ(Pixel(10, 10), kNew);
}

// transition_steps is stored as at least 1: 0, -5 and 0.4 all read back as 1, while 7 stays 7.
TEST_F(RoomDrawTest, TransitionStepsAreAtLeastOne) {
  AddPlainRoom(16, 16);
  Start();
  struct Case {
    const char* value;
    double stored;
  };
  for (const Case& c : std::vector<Case>{{"0", 1}, {"-5", 1}, {"0.4", 1}, {"7", 7}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(
        Exec(std::string("transition_steps = ") + c.value + "; return transition_steps").Real(),
        c.stored);
  }
}

}  // namespace
}  // namespace bk
