// An instance following a path: starts, steps, and the end actions in both directions.
#include "motion/Path_Follow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bk {
namespace {

RPathGeometry Line(double x0, double y0, double x1, double y1, double s0 = 100, double s1 = 100) {
  CPath p;
  p.closed = false;
  p.points = {{x0, y0, s0}, {x1, y1, s1}};
  return ComputePathGeometry(p);
}

// Steps until an end is reached (at most `limit` steps); returns the steps taken.
int StepToEnd(CInstance& inst, const RPathGeometry& g, int limit = 100) {
  for (int n = 1; n <= limit; ++n)
    if (PathStep(inst, &g)) return n;
  return -1;
}

TEST(PathFollow, EndActionsInBothDirectionsWithScaleAndOrientation) {
  // A 100-pixel line along +x, started where the instance stands at (500, 500), then turned
  // 90 degrees (so it runs upwards) and doubled: 0.15 of the path per step at speed 30.
  const RPathGeometry g = Line(0, 0, 100, 0);
  struct Case {
    int32_t endaction;
    double speed;
    double position, y, ystart, speed_after;
    int32_t index_after;
  } cases[] = {
      // forwards: the end is reached at 1.05
      {kPathStop, 30, 1, 300, 500, 30, -1},
      {kPathRestart, 30, 0.05, 490, 500, 30, 0},
      {kPathContinue, 30, 0.05, 290, 300, 30, 0},
      {kPathReverse, 30, 0.95, 310, 500, -30, 0},
      {9, 30, 1, 300, 500, 30, -1},  // unknown actions stop
      // backwards from 1: the end is reached at -0.05
      // stopping puts the instance at the path's end whichever way it ran
      {kPathStop, -30, 1, 300, 500, -30, -1},
      {kPathRestart, -30, 0.95, 310, 500, -30, 0},
      {kPathContinue, -30, 0.95, 510, 700, -30, 0},
      {kPathReverse, -30, 0.05, 490, 500, 30, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "end action " << k.endaction << " speed " << k.speed);
    CInstance inst(nullptr, 100001, -1, 500, 500);
    PathStart(inst, 0, &g, k.speed, k.endaction, false);
    inst.path_scale = 2;
    inst.path_orientation = 90;
    EXPECT_EQ(StepToEnd(inst, g), 7);
    EXPECT_NEAR(inst.path_position, k.position, 1e-9);
    EXPECT_NEAR(inst.x, 500, 1e-9);
    EXPECT_NEAR(inst.y, k.y, 1e-9);
    EXPECT_NEAR(inst.path_ystart, k.ystart, 1e-9);
    EXPECT_EQ(inst.path_speed, k.speed_after);
    EXPECT_EQ(inst.path_index, k.index_after);
    // The path moves the instance, not its own speed.
    EXPECT_EQ(inst.speed, 0);
  }
}

TEST(PathFollow, BackwardRunLandingExactlyOnTheStartEndsBackwards) {
  // Quarter steps from 1 reach 0 exactly.
  const RPathGeometry g = Line(0, 0, 100, 0);
  struct Case {
    int32_t endaction;
    double position, speed_after;
  } cases[] = {{kPathRestart, 1, -25}, {kPathReverse, 0, 25}, {kPathStop, 1, -25}};
  for (const Case& k : cases) {
    CInstance inst(nullptr, 100001, -1, 0, 0);
    PathStart(inst, 0, &g, -25, k.endaction, true);
    EXPECT_EQ(StepToEnd(inst, g), 4) << k.endaction;
    EXPECT_EQ(inst.path_position, k.position) << k.endaction;
    EXPECT_EQ(inst.path_speed, k.speed_after) << k.endaction;
  }
  // Continuing backwards shifts the path back by its own extent.
  CInstance inst(nullptr, 100001, -1, 0, 0);
  PathStart(inst, 0, &g, -25, kPathContinue, true);
  EXPECT_EQ(StepToEnd(inst, g), 4);
  EXPECT_EQ(inst.path_xstart, -100);
  EXPECT_EQ(inst.x, 0);
  PathStep(inst, &g);
  EXPECT_EQ(inst.x, -25);
}

TEST(PathFollow, AbsoluteAndRelativeStarts) {
  const RPathGeometry g = Line(10, 20, 110, 20);
  struct Case {
    double speed;
    bool absolute;
    double x0, y0, x1;  // after the start, after one step
    double direction;
  } cases[] = {
      {10, true, 10, 20, 20, 0},       // at the path's own start
      {-10, true, 110, 20, 100, 180},  // at its end, going back
      {10, false, 3, 4, 13, 0},        // the path's first point mapped to where it stands
      {-10, false, 3, 4, 93, 0},       // so a backward run begins at the mapped end
  };
  for (const Case& k : cases) {
    CInstance inst(nullptr, 100001, -1, 3, 4);
    PathStart(inst, 5, &g, k.speed, 2, k.absolute);
    EXPECT_EQ(inst.path_index, 5);
    EXPECT_EQ(inst.path_position, k.speed > 0 ? 0 : 1);
    EXPECT_EQ(inst.path_positionprevious, inst.path_position);
    EXPECT_EQ(inst.path_endaction, 2);
    EXPECT_EQ(inst.x, k.x0);
    EXPECT_EQ(inst.y, k.y0);
    EXPECT_FALSE(PathStep(inst, &g));
    EXPECT_NEAR(inst.x, k.x1, 1e-9) << k.speed << " " << k.absolute;
    EXPECT_NEAR(inst.y, k.y0, 1e-9);
    // The direction shows the way the path goes.
    EXPECT_EQ(inst.direction, k.direction);
  }
}

TEST(PathFollow, PathsThatCannotBeFollowedAndStepsThatDoNothing) {
  const RPathGeometry g = Line(0, 0, 100, 0);
  const RPathGeometry still = Line(0, 0, 0, 0);
  CInstance inst(nullptr, 100001, -1, 7, 8);
  inst.path_scale = 3;
  PathStart(inst, 2, &still, 5, 0, true);  // no length
  EXPECT_EQ(inst.path_index, -1);
  EXPECT_EQ(inst.path_scale, 3);            // nothing else changed
  PathStart(inst, 2, nullptr, 5, 0, true);  // no such path
  EXPECT_EQ(inst.path_index, -1);
  PathStart(inst, -1, &g, 5, 0, true);  // none asked
  EXPECT_EQ(inst.path_index, -1);
  EXPECT_EQ(inst.x, 7);

  // Speed 0, a scale of 0 or one that is not a number, or no path: the instance stays.
  struct Case {
    double speed, scale;
    const RPathGeometry* geometry;
  } cases[] = {{0, 1, &g},      {5, 0, &g},       {5, std::nan(""), &g}, {std::nan(""), 1, &g},
               {5, 1, nullptr}, {5, INFINITY, &g}};
  for (const Case& k : cases) {
    CInstance i(nullptr, 100001, -1, 7, 8);
    PathStart(i, 0, &g, 5, 0, false);
    i.path_speed = k.speed;
    i.path_scale = k.scale;
    EXPECT_FALSE(PathStep(i, k.geometry));
    EXPECT_EQ(i.x, 7);
    EXPECT_EQ(i.path_position, 0);
  }

  // A point speed of 0 at the start holds the instance there without ever ending.
  const RPathGeometry held = Line(0, 0, 100, 0, 0, 100);
  CInstance h(nullptr, 100001, -1, 0, 0);
  PathStart(h, 0, &held, 10, kPathRestart, true);
  EXPECT_EQ(StepToEnd(h, held, 5), -1);
  EXPECT_EQ(h.path_position, 0);
}

TEST(PathFollow, PointSpeedsAndTheScaleSetThePace) {
  // 50 % at the start: half speed there; at scale 2 the path is twice as long.
  const RPathGeometry g = Line(0, 0, 100, 0, 50, 50);
  CInstance inst(nullptr, 100001, -1, 0, 0);
  PathStart(inst, 0, &g, 10, 0, true);
  PathStep(inst, &g);
  EXPECT_DOUBLE_EQ(inst.x, 5);
  inst.path_scale = 2;
  PathStep(inst, &g);
  EXPECT_DOUBLE_EQ(inst.path_position, 0.075);
  EXPECT_DOUBLE_EQ(inst.x, 15);  // 0.075 of the path, doubled
}

TEST(PathFollow, SmoothClosedPathComesBackToItsStart) {
  CPath p;
  p.kind = 1;
  p.closed = true;
  p.points = {{0, 0, 100}, {200, 0, 100}, {200, 200, 100}, {0, 200, 100}};
  const RPathGeometry g = ComputePathGeometry(p);
  ASSERT_TRUE(g.Followable());
  CInstance inst(nullptr, 100001, -1, 0, 0);
  PathStart(inst, 0, &g, g.length / 8, kPathRestart, true);
  const double x0 = inst.x, y0 = inst.y;
  for (int n = 0; n < 7; ++n) EXPECT_FALSE(PathStep(inst, &g));
  EXPECT_TRUE(PathStep(inst, &g));
  EXPECT_NEAR(inst.x, x0, 1e-6);
  EXPECT_NEAR(inst.y, y0, 1e-6);
}

}  // namespace
}  // namespace bk
