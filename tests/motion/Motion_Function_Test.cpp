// The motion-planning functions in a running game: linear and potential steps and routes
// among solid and other instances, and the grids as scripts use them.
#include <gtest/gtest.h>

#include <cmath>

#include "motion/Motion_Fixture.h"

namespace bk {
namespace {

// A mover, solid walls and a non-solid rock, all 10 × 10 blocks with the origin at the top
// left.
class MotionFunctions : public MotionGameTest {
 protected:
  void SetUp() override {
    block = AddBlockSprite(10, 10);
    mover = AddSolidlessObject("mover");
    wall = AddSolidlessObject("wall");
    Res().objects.Get(wall)->solid = true;
    rock = AddSolidlessObject("rock");
  }
  int32_t AddSolidlessObject(const std::string& name) {
    const int32_t o = AddObject(name);
    Res().objects.Get(o)->sprite = block;
    return o;
  }
  int32_t next_id = 100001;
  void Put(int32_t object, double x, double y) { Place(0, object, x, y, next_id++); }
  CInstance* Mover() { return First(mover); }
  double Run(const std::string& code) { return Num(code, Mover()); }

  int32_t block = -1, mover = -1, wall = -1, rock = -1;
};

TEST_F(MotionFunctions, LinearStepMovesStraightOnOrStandsStill) {
  Put(mover, 0, 0);
  Put(wall, 10, 0);
  Put(rock, 0, 40);
  StartGame();
  CInstance* m = Mover();
  // The goal one pixel away is taken by the wall: reached, but no move.
  EXPECT_EQ(Run("return mp_linear_step(1, 0, 5, 0)"), 1);
  EXPECT_EQ(m->x, 0);
  // Towards a free goal: one step of the given size, facing the goal.
  EXPECT_EQ(Run("return mp_linear_step(0, 100, 4, 0)"), 0);
  EXPECT_EQ(m->y, 4);
  EXPECT_EQ(m->direction, 270);
  // The rock blocks only when every instance counts, or when it is the object avoided.
  struct Case {
    const char* code;
    double y;
  } cases[] = {
      {"mp_linear_step(0, 100, 30, 1)", 4},
      {"mp_linear_step_object(0, 100, 30, rock)", 4},
      {"mp_linear_step_object(0, 100, 30, wall)", 34},
  };
  for (const Case& k : cases) {
    m->SetPosition(0, 4);
    Run(k.code);
    EXPECT_EQ(m->y, k.y) << k.code;
  }
  m->SetPosition(0, 4);
  EXPECT_EQ(Run("return mp_linear_step(0, 4, 5, 1)"), 1);  // already there
}

TEST_F(MotionFunctions, PotentialStepSteersAroundAndTurnsOnTheSpot) {
  Put(mover, 0, 200);
  Put(wall, 20, 195);
  StartGame();
  CInstance* m = Mover();
  // Straight on and 10 degrees either way meet the wall three steps ahead; 20 degrees down
  // clears it.
  EXPECT_EQ(Run("return mp_potential_step(200, 200, 5, 0)"), 0);
  EXPECT_EQ(m->direction, 340);
  EXPECT_GT(m->y, 200);
  EXPECT_NEAR(std::hypot(m->x, m->y - 200), 5, 1e-9);

  // Boxed in: no direction works, so it turns on the spot by the largest turn, unless told
  // not to.
  m->SetPosition(300, 300);
  m->SetDirection(0);
  for (auto [x, y] : {std::pair{311, 300},
                      {289, 300},
                      {300, 311},
                      {300, 289},
                      {311, 311},
                      {289, 289},
                      {311, 289},
                      {289, 311}})
    rt->CreateInstance(wall, x, y);
  EXPECT_EQ(Run("return mp_potential_step(400, 300, 2, 0)"), 0);
  EXPECT_EQ(m->direction, 30);
  EXPECT_EQ(m->x, 300);
  Exec("mp_potential_settings(45, 5, 2, 0)");
  EXPECT_EQ(Run("return mp_potential_step(400, 300, 2, 0)"), 0);
  EXPECT_EQ(m->direction, 30);
  // Within one step of the goal: reached, taken when free.
  m->SetPosition(0, 100);
  EXPECT_EQ(Run("return mp_potential_step(3, 104, 5, 0)"), 1);
  EXPECT_EQ(m->x, 3);
  EXPECT_EQ(m->y, 104);
}

TEST_F(MotionFunctions, PotentialSettingsBelowOneBecomeOneAndTheFlagStaysABoolean) {
  StartGame();
  Exec("mp_potential_settings(0, 0, 0, 0)");
  EXPECT_EQ(family->potential.maxrot, 1);
  EXPECT_EQ(family->potential.rotstep, 1);
  EXPECT_EQ(family->potential.ahead, 1);
  EXPECT_FALSE(family->potential.onspot);
  Exec("mp_potential_settings(50, 2.5, 4, 0.7)");
  EXPECT_EQ(family->potential.maxrot, 50);
  EXPECT_EQ(family->potential.rotstep, 2.5);
  EXPECT_EQ(family->potential.ahead, 4);
  EXPECT_TRUE(family->potential.onspot);
}

TEST_F(MotionFunctions, LinearAndPotentialRoutes) {
  Put(mover, 0, 300);
  Put(wall, 30, 295);
  StartGame();
  CInstance* m = Mover();
  const int32_t p = int32_t(Num("return path_add()"));
  auto point_x = [&](int n) {
    return Num("return path_get_point_x(" + std::to_string(p) + ", " + std::to_string(n) + ")");
  };
  struct Case {
    const char* code;
    double direction;  // the instance's before and after
    double result;
    int points;
    double last_x;
  } cases[] = {
      {"mp_linear_path(P, 20, 300, 5, 0)", 45, 1, 5, 20},  // 0, 5, 10, 15, goal
      {"mp_linear_path(P, 60, 300, 5, 0)", 45, 0, 5, 20},  // stops before the wall
      {"mp_linear_path_object(P, 60, 300, 5, rock)", 45, 1, 13, 60},
      // Facing the goal, the potential route runs straight: 0, -5, -10, -15, goal.
      {"mp_potential_path(P, -20, 300, 5, 4, 0)", 180, 1, 5, -20},
  };
  for (const Case& k : cases) {
    std::string code = k.code;
    code.replace(code.find('P'), 1, std::to_string(p));
    m->SetDirection(k.direction);
    EXPECT_EQ(Run("return " + code), k.result) << code;
    EXPECT_EQ(Num("return path_get_number(" + std::to_string(p) + ")"), k.points) << code;
    EXPECT_EQ(point_x(0), 0) << code;
    EXPECT_EQ(point_x(k.points - 1), k.last_x) << code;
    // The instance itself stays where it was, facing as it did.
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->y, 300);
    EXPECT_EQ(m->direction, k.direction);
  }
  EXPECT_EQ(Num("return path_get_closed(" + std::to_string(p) + ")"), 0);
  // Nothing for a step size of 0 or a factor below 1: the path is left alone.
  EXPECT_EQ(Run("return mp_linear_path(" + std::to_string(p) + ", 60, 300, 0, 0)"), 0);
  EXPECT_EQ(Run("return mp_potential_path(" + std::to_string(p) + ", 60, 300, 5, 0.5, 0)"), 0);
  EXPECT_EQ(Num("return path_get_number(" + std::to_string(p) + ")"), 5);
}

TEST_F(MotionFunctions, PotentialRouteOfAnInstanceThatCannotMoveEnds) {
  Put(mover, 300, 300);
  StartGame();
  for (auto [x, y] : {std::pair{311, 300},
                      {289, 300},
                      {300, 311},
                      {300, 289},
                      {311, 311},
                      {289, 289},
                      {311, 289},
                      {289, 311}})
    rt->CreateInstance(wall, x, y);
  const int32_t p = int32_t(Num("return path_add()"));
  const std::string call = "return mp_potential_path(" + std::to_string(p) + ", 500, 300, 2, 3, 0)";
  EXPECT_EQ(Run(call), 0);
  // The start, then one point for each turn on the spot until it has come round.
  EXPECT_EQ(Num("return path_get_number(" + std::to_string(p) + ")"), 1 + 13);
  Exec("mp_potential_settings(30, 10, 3, 0)");
  EXPECT_EQ(Run(call), 0);
  EXPECT_EQ(Num("return path_get_number(" + std::to_string(p) + ")"), 2);
  EXPECT_EQ(Mover()->x, 300);
}

TEST_F(MotionFunctions, RoutesIntoMissingPathsReport) {
  Put(mover, 0, 0);
  StartGame();
  const char* calls[] = {
      "mp_linear_path(9, 1, 1, 1, 0)",
      "mp_linear_path_object(9, 1, 1, 1, wall)",
      "mp_potential_path(9, 1, 1, 1, 2, 0)",
      "mp_potential_path_object(9, 1, 1, 1, 2, wall)",
      "mp_grid_path(mp_grid_create(0, 0, 4, 4, 8, 8), 9, 1, 1, 20, 20, 1)",
  };
  for (const char* call : calls) {
    state->error.last.clear();
    EXPECT_EQ(Run(std::string("return ") + call), 0) << call;
    EXPECT_NE(LastError().find("Trying to assign to a non-existing path."), std::string::npos)
        << call;
  }
  // An invalid grid is ignored without a message.
  state->error.last.clear();
  EXPECT_EQ(Run("p = path_add(); return mp_grid_path(7, p, 1, 1, 2, 2, 1)"), 0);
  EXPECT_EQ(LastError(), "");
}

TEST_F(MotionFunctions, GridsFromScripts) {
  StartGame();
  EXPECT_EQ(Num("return mp_grid_create(0, 0, 4, 4, 8, 8)"), 0);
  EXPECT_EQ(Num("return mp_grid_create(0, 0, 4, 4, 8, 8)"), 1);
  Exec("mp_grid_destroy(0)");
  EXPECT_EQ(Num("return mp_grid_create(16, 16, 2, 2, 8, 8)"), 0);  // the lowest free id

  // Requests that cannot be met are refused with a message.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"return mp_grid_create(0, 0, 100000, 100000, 1, 1)", "Grid has too many cells."},
      {"return mp_grid_create(0, 0, 10, 10, 0, 8)", "at least one pixel"},
      {"return mp_grid_create(0, 0, 10, 10, 8, -3)", "at least one pixel"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Num(k.code), -1) << k.code;
    EXPECT_NE(LastError().find(k.message), std::string::npos) << k.code;
  }
  // No cells at all is a grid in which nothing is found.
  EXPECT_EQ(Num("g = mp_grid_create(0, 0, -4, 0, 8, 8); p = path_add();"
                "return mp_grid_path(g, p, 0, 0, 0, 0, 0)"),
            0);

  // Cells, rectangles and the search through them; invalid ids change nothing.
  EXPECT_EQ(Num("mp_grid_add_rectangle(1, 8, 0, 15, 23); mp_grid_add_cell(1, 9, 9);"
                "mp_grid_clear_cell(7, 0, 0); mp_grid_clear_all(9);"
                "return mp_grid_path(1, p, 2, 2, 26, 2, 0)"),
            1);
  EXPECT_EQ(Num("return path_get_number(p)"), 10);  // down, along the bottom row, up again
  EXPECT_EQ(Num("mp_grid_add_cell(1, 1, 3); return mp_grid_path(1, p, 2, 2, 26, 2, 1)"), 0);
  EXPECT_EQ(
      Num("mp_grid_clear_rectangle(1, 8, 8, 8, 8); return mp_grid_path(1, p, 2, 2, 26, 2, 0)"), 1);
  EXPECT_EQ(Num("mp_grid_clear_all(1); return mp_grid_path(1, p, 2, 2, 26, 2, 0)"), 1);
  EXPECT_EQ(Num("return path_get_number(p)"), 4);
}

TEST_F(MotionFunctions, GridAddInstancesWithAndWithoutPreciseChecks) {
  // An L-shaped 30 × 30 sprite: the left column and the top row of a 3 × 3 block of 10-pixel
  // cells; its box covers all nine cells.
  const int32_t l = AddBlockSprite(30, 30);
  for (int x = 10; x < 30; ++x)
    for (int y = 10; y < 30; ++y) Res().sprites.Get(l)->masks[0].Set(x, y, false);
  Res().objects.Get(rock)->sprite = l;
  Put(rock, 10, 10);
  Put(mover, 200, 200);
  StartGame();
  struct Case {
    const char* target;
    bool precise;
    int forbidden;
  } cases[] = {
      {"rock", false, 9},  {"rock", true, 5},  {"all", false, 9 + 1},
      {"100002", true, 1}, {"self", false, 1}, {"wall", false, 0},
  };
  for (const Case& k : cases) {
    const std::string code = std::string("g = mp_grid_create(0, 0, 25, 25, 10, 10);") +
                             "mp_grid_add_instances(g, " + k.target + ", " +
                             (k.precise ? "1" : "0") + "); n = 0;" +
                             "for (i = 0; i < 25; i += 1) for (j = 0; j < 25; j += 1)"
                             "  if (!mp_grid_path(g, p, i * 10 + 5, j * 10 + 5, i * 10 + 5, "
                             "j * 10 + 5, 0)) n += 1;"
                             "mp_grid_destroy(g); return n";
    Exec("p = path_add()", Mover());
    EXPECT_EQ(Num(code, Mover()), k.forbidden) << k.target << " " << k.precise;
  }
}

}  // namespace
}  // namespace bk
