// The polyline of a path, the position at a fraction of its length, and the edits of the
// control points.
#include <gtest/gtest.h>

#include <cmath>

#include "motion/Path_Main.h"

namespace bk {
namespace {

CPath MakePath(std::vector<RPathPoint> points, int32_t kind, bool closed, int32_t precision = 4) {
  CPath p;
  p.points = std::move(points);
  p.kind = kind;
  p.closed = closed;
  p.precision = precision;
  return p;
}

TEST(PathGeometry, PositionAtHalfOfStraightOpenAndClosedPaths) {
  // (0,0)-(100,0) with point speeds 100 and 50: the open path's middle is half way with the
  // speed between; the closed one goes there and back, so its middle is the far point.
  struct Case {
    bool closed;
    double x, y, speed;
  } cases[] = {{false, 50, 0, 75}, {true, 100, 0, 50}};
  for (const Case& k : cases) {
    const RPathGeometry g = ComputePathGeometry(MakePath({{0, 0, 100}, {100, 0, 50}}, 0, k.closed));
    const RPathPoint p = g.PositionAt(0.5);
    EXPECT_DOUBLE_EQ(p.x, k.x) << k.closed;
    EXPECT_DOUBLE_EQ(p.y, k.y) << k.closed;
    EXPECT_DOUBLE_EQ(p.speed, k.speed) << k.closed;
    EXPECT_DOUBLE_EQ(g.length, k.closed ? 200 : 100);
  }
}

TEST(PathGeometry, PositionAtClampsAndHandlesDegeneratePaths) {
  const RPathGeometry g = ComputePathGeometry(MakePath({{0, 0, 100}, {0, 40, 100}}, 0, false));
  EXPECT_DOUBLE_EQ(g.PositionAt(-3).y, 0);
  EXPECT_DOUBLE_EQ(g.PositionAt(7).y, 40);
  EXPECT_DOUBLE_EQ(g.PositionAt(std::nan("")).y, 0);
  EXPECT_DOUBLE_EQ(g.PositionAt(0.25).y, 10);

  // Nothing, one point, or two points in the same place: no length, cannot be followed.
  const RPathGeometry empty = ComputePathGeometry(MakePath({}, 0, false));
  EXPECT_TRUE(empty.points.empty());
  EXPECT_DOUBLE_EQ(empty.PositionAt(0.5).speed, 100);
  for (const CPath& p : {MakePath({{5, 6, 100}}, 0, true), MakePath({{5, 6, 100}}, 1, false),
                         MakePath({{5, 6, 100}, {5, 6, 100}}, 1, true)}) {
    const RPathGeometry one = ComputePathGeometry(p);
    EXPECT_FALSE(one.Followable());
    EXPECT_DOUBLE_EQ(one.PositionAt(0.7).x, 5);
    EXPECT_DOUBLE_EQ(one.PositionAt(0.7).y, 6);
  }
  // Points that are not numbers give no followable length either.
  EXPECT_FALSE(
      ComputePathGeometry(MakePath({{0, 0, 100}, {std::nan(""), 0, 100}}, 0, false)).Followable());
}

TEST(PathGeometry, SmoothOpenPathKeepsItsEndsAndCurvesBetween) {
  // Two points, or any number at precision 0: only the ends.
  EXPECT_EQ(ComputePathGeometry(MakePath({{0, 0, 100}, {100, 0, 100}}, 1, false)).points.size(),
            2u);
  const CPath three = MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1, false, 0);
  const RPathGeometry flat = ComputePathGeometry(three);
  ASSERT_EQ(flat.points.size(), 2u);
  EXPECT_DOUBLE_EQ(flat.points[1].x, 100);
  EXPECT_DOUBLE_EQ(flat.points[1].y, 100);

  // Precision 1: one curve point, the middle of the quadratic curve from (50,0) through
  // (100,0) to (100,50).
  CPath one = three;
  one.precision = 1;
  const RPathGeometry g1 = ComputePathGeometry(one);
  ASSERT_EQ(g1.points.size(), 3u);
  EXPECT_DOUBLE_EQ(g1.points[1].x, 87.5);
  EXPECT_DOUBLE_EQ(g1.points[1].y, 12.5);

  // Precision 4 on a large corner: 2^4 - 1 curve points, all strictly inside the corner.
  one.precision = 4;
  const RPathGeometry g4 = ComputePathGeometry(one);
  ASSERT_EQ(g4.points.size(), 2u + 15u);
  for (size_t i = 1; i + 1 < g4.points.size(); ++i) {
    EXPECT_GT(g4.points[i].x, 50);
    EXPECT_LT(g4.points[i].y, 50);
    EXPECT_GT(g4.points[i].distance, g4.points[i - 1].distance);
  }
  // Precision is clamped: 20 refines no further than 8.
  one.precision = 20;
  CPath eight = one;
  eight.precision = 8;
  EXPECT_EQ(ComputePathGeometry(one).points.size(), ComputePathGeometry(eight).points.size());
  // Control points closer than 4 pixels stop the refinement.
  const CPath tiny = MakePath({{0, 0, 100}, {3, 0, 100}, {3, 3, 100}}, 1, false, 8);
  EXPECT_EQ(ComputePathGeometry(tiny).points.size(), 3u);
}

TEST(PathGeometry, ClosedSmoothPathPassesNearItsPointsAndEndsWhereItStarts) {
  const CPath tri = MakePath({{0, 0, 100}, {200, 0, 100}, {100, 200, 100}}, 1, true, 4);
  const RPathGeometry g = ComputePathGeometry(tri);
  ASSERT_GT(g.points.size(), 3u);
  EXPECT_DOUBLE_EQ(g.points.back().x, g.points.front().x);
  EXPECT_DOUBLE_EQ(g.points.back().y, g.points.front().y);
  for (const RPathPoint& c : tri.points) {
    double nearest = 1e9;
    for (const RPathComputedPoint& p : g.points)
      nearest = std::min(nearest, std::hypot(p.x - c.x, p.y - c.y));
    EXPECT_GT(nearest, 1) << "passes through a control point";
    EXPECT_LT(nearest, 60) << "does not come near a control point";
  }
  // With no curve points at all there is nothing to close: no polyline, no length.
  CPath flat = tri;
  flat.precision = 0;
  EXPECT_TRUE(ComputePathGeometry(flat).points.empty());
  EXPECT_FALSE(ComputePathGeometry(flat).Followable());
}

TEST(PathGeometry, EditsOfTheControlPoints) {
  // A 100 × 50 rectangle's corners centred on (50, 25).
  const CPath base = MakePath({{0, 0, 100}, {100, 0, 100}, {100, 50, 100}}, 0, false);
  double cx, cy;
  PathCenter(base, cx, cy);
  EXPECT_DOUBLE_EQ(cx, 50);
  EXPECT_DOUBLE_EQ(cy, 25);

  struct Case {
    const char* name;
    void (*edit)(CPath&);
    RPathPoint first;  // where point 0 (0, 0) goes
  } cases[] = {
      {"mirror", PathMirror, {100, 0, 100}},
      {"flip", PathFlip, {0, 50, 100}},
      {"reverse", PathReverse, {100, 50, 100}},
      {"rotate 90", [](CPath& p) { PathRotate(p, 90); }, {25, 75, 100}},
      {"scale 2, 3", [](CPath& p) { PathScale(p, 2, 3); }, {-50, -50, 100}},
      {"shift", [](CPath& p) { PathShift(p, 7, -2); }, {7, -2, 100}},
  };
  for (const Case& k : cases) {
    CPath p = base;
    k.edit(p);
    EXPECT_NEAR(p.points[0].x, k.first.x, 1e-9) << k.name;
    EXPECT_NEAR(p.points[0].y, k.first.y, 1e-9) << k.name;
    EXPECT_EQ(p.PointCount(), 3) << k.name;
  }

  CPath p = base;
  PathInsertPoint(p, 3, 1, 1, 50);   // at the end
  PathInsertPoint(p, 0, 2, 2, 60);   // at the start
  PathInsertPoint(p, 9, 3, 3, 70);   // outside: ignored
  PathInsertPoint(p, -1, 3, 3, 70);  // outside: ignored
  ASSERT_EQ(p.PointCount(), 5);
  EXPECT_EQ(p.points[0], (RPathPoint{2, 2, 60}));
  EXPECT_EQ(p.points[4], (RPathPoint{1, 1, 50}));
  PathChangePoint(p, 5, 0, 0, 0);
  PathDeletePoint(p, 5);
  PathDeletePoint(p, -1);
  EXPECT_EQ(p.PointCount(), 5);
  PathDeletePoint(p, 0);
  EXPECT_EQ(p.points[0], (RPathPoint{0, 0, 100}));
  PathSetKind(p, 7);
  EXPECT_EQ(p.kind, 0);
  PathSetKind(p, 1);
  EXPECT_EQ(p.kind, 1);
  PathSetPrecision(p, -3);
  EXPECT_EQ(p.precision, 0);
  PathSetPrecision(p, 99);
  EXPECT_EQ(p.precision, 8);
}

TEST(PathGeometry, CacheRenewsAfterAnEditOrAReplacedRecord) {
  CPath p = MakePath({{0, 0, 100}, {10, 0, 100}}, 0, false);
  CPathCache cache;
  EXPECT_DOUBLE_EQ(cache.Get(2, &p)->length, 10);
  p.points[1].x = 30;
  EXPECT_DOUBLE_EQ(cache.Get(2, &p)->length, 10);  // not told yet
  cache.Invalidate(2);
  EXPECT_DOUBLE_EQ(cache.Get(2, &p)->length, 30);
  p.points.push_back({30, 40, 100});  // a changed count is noticed on its own
  EXPECT_DOUBLE_EQ(cache.Get(2, &p)->length, 70);
  EXPECT_EQ(cache.Get(2, nullptr), nullptr);
}

}  // namespace
}  // namespace bk
