// The motion-planning grid: cells, rectangles and the breadth-first search.
#include "motion/Motion_Grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace bk {
namespace {

// A grid of 10-pixel cells at the room origin with the given cells forbidden.
CGrid Grid(int32_t h, int32_t v, std::vector<std::pair<int, int>> forbidden) {
  CGrid g(0, 0, h, v, 10, 10);
  for (auto [i, j] : forbidden) g.SetCell(i, j, -1);
  return g;
}

std::vector<std::pair<double, double>> Points(const CPath& p) {
  std::vector<std::pair<double, double>> out;
  for (const RPathPoint& q : p.points) out.emplace_back(q.x, q.y);
  return out;
}

using Route = std::vector<std::pair<double, double>>;

TEST(MotionGrid, SearchGivesTheRouteOfTheFixedNeighbourOrder) {
  // S . . .      start (2,3) in cell (0,0), goal (7,28) in cell (0,2);
  // X X . X      the only way is round through column 2.
  // G . . .
  struct Case {
    bool diagonal;
    Route route;
  } cases[] = {
      {false, {{2, 3}, {15, 5}, {25, 5}, {25, 15}, {25, 25}, {15, 25}, {7, 28}}},
      // Diagonals may not cut the corners of the forbidden cells beside column 2.
      {true, {{2, 3}, {15, 5}, {25, 5}, {25, 15}, {25, 25}, {15, 25}, {7, 28}}},
  };
  for (const Case& k : cases) {
    CGrid g = Grid(4, 3, {{0, 1}, {1, 1}, {3, 1}});
    CPath path;
    path.kind = 1;
    path.closed = true;
    ASSERT_TRUE(g.FindPath(2, 3, 7, 28, k.diagonal, path));
    EXPECT_EQ(Points(path), k.route) << k.diagonal;
    EXPECT_EQ(path.kind, 0);
    EXPECT_FALSE(path.closed);
    for (const RPathPoint& p : path.points) EXPECT_EQ(p.speed, 100);
  }

  // An open 3 × 3 grid corner to corner: one diagonal after another.
  CGrid open = Grid(3, 3, {});
  CPath path;
  ASSERT_TRUE(open.FindPath(1, 1, 28, 28, true, path));
  EXPECT_EQ(Points(path), (Route{{1, 1}, {15, 15}, {28, 28}}));
  ASSERT_TRUE(open.FindPath(1, 1, 28, 28, false, path));
  EXPECT_EQ(Points(path), (Route{{1, 1}, {5, 15}, {5, 25}, {15, 25}, {28, 28}}));
}

TEST(MotionGrid, WalkBackNeverCutsAForbiddenCorner) {
  // . . . .
  // G . X S    from cell (3,1) to (0,1); the marks would let the walk back step from the
  // X . . .    goal diagonally to (1,2) past the forbidden (0,2).
  // X X . .
  CGrid g = Grid(4, 4, {{2, 1}, {0, 2}, {0, 3}, {1, 3}});
  CPath path;
  ASSERT_TRUE(g.FindPath(35, 15, 5, 15, true, path));
  EXPECT_EQ(Points(path), (Route{{35, 15}, {35, 5}, {25, 5}, {15, 5}, {5, 15}}));
  // Every diagonal leg has both cells beside it open.
  for (size_t k = 1; k + 1 < path.points.size(); ++k) {
    const int i0 = int(path.points[k].x) / 10, j0 = int(path.points[k].y) / 10;
    const int i1 = int(path.points[k + 1].x) / 10, j1 = int(path.points[k + 1].y) / 10;
    if (i0 != i1 && j0 != j1) {
      EXPECT_EQ(g.Cell(i1, j0), 0);
      EXPECT_EQ(g.Cell(i0, j1), 0);
    }
  }
}

TEST(MotionGrid, FailuresLeaveThePathAndTheCellsAsTheyWere) {
  CGrid g = Grid(5, 5, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}});  // a wall
  CPath path;
  path.points = {{1, 2, 3}};
  struct Case {
    double xs, ys, xg, yg;
  } cases[] = {
      {5, 5, 45, 45},  // unreachable behind the wall
      {-1, 5, 5, 5},   // start outside
      {5, 5, 50, 5},   // goal outside (the right edge is outside)
      {25, 5, 5, 5},   // start forbidden
      {5, 5, 25, 45},  // goal forbidden
  };
  for (const Case& k : cases) {
    EXPECT_FALSE(g.FindPath(k.xs, k.ys, k.xg, k.yg, true, path));
    EXPECT_EQ(path.points, (std::vector<RPathPoint>{{1, 2, 3}}));
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) EXPECT_EQ(g.Cell(i, j), i == 2 ? -1 : 0);
  }
  // Start and goal in one cell: just the two points.
  ASSERT_TRUE(g.FindPath(1, 1, 8.6, 3.2, false, path));
  EXPECT_EQ(Points(path), (Route{{1, 1}, {9, 3}}));
}

TEST(MotionGrid, RectanglesCoverTheCellsTheyOverlap) {
  CGrid g(100, 50, 4, 3, 20, 10);
  g.SetRectangle(159, 69, 121, 55, -1);  // corners in any order: cells 1..2 × 0..1
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(g.Cell(i, j), (i >= 1 && i <= 2 && j <= 1) ? -1 : 0) << i << "," << j;
  g.SetRectangle(-1000, -1000, 1000, 1000, 0);
  g.SetRectangle(90, 20, 99, 45, -1);      // wholly before the grid: nothing
  g.SetRectangle(500, 500, 600, 600, -1);  // wholly after it
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(g.Cell(i, j), 0);
  g.SetCell(4, 0, -1);  // outside: ignored
  g.SetCell(-1, 0, -1);
  g.SetAll(-1);
  EXPECT_EQ(g.Cell(3, 2), -1);
}

TEST(MotionGrid, EmptyGridsFindNothing) {
  CGrid g(0, 0, -5, 0, 10, 10);
  EXPECT_EQ(g.hcells, 0);
  CPath path;
  EXPECT_FALSE(g.FindPath(0, 0, 0, 0, true, path));
  g.SetRectangle(0, 0, 100, 100, -1);
}

}  // namespace
}  // namespace bk
