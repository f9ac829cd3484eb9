// Games with the path and motion-planning family, run headless.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "motion/Motion_Family.h"
#include "runtime/Runtime_Fixture.h"

namespace bk {

class MotionGameTest : public RuntimeTest {
 protected:
  void TearDown() override {
    rt.reset();
    family.reset();
  }

  // As Make, with the family's functions registered before any code compiles.
  CRuntime& MakeGame(int64_t frames = -1) { return MakeWithFamily(family, Options(frames)); }
  // The game started: the first room is entered.
  CRuntime& StartGame() {
    MakeGame();
    rt->StartGame();
    return *rt;
  }
  double Num(const std::string& code, CInstance* self = nullptr) { return Exec(code, self).Real(); }
  // A path resource in the game file.
  int32_t AddPath(std::vector<RPathPoint> points, int32_t kind = 0, bool closed = false,
                  int32_t precision = 4) {
    CPath p;
    p.points = std::move(points);
    p.kind = kind;
    p.closed = closed;
    p.precision = precision;
    Res().paths.Add("path" + std::to_string(Res().paths.Count()), p);
    return Res().paths.Count() - 1;
  }
  // A w × h solid sprite with its origin at the top left.
  int32_t AddBlockSprite(int w, int h) { return AddSprite(w, h, 0, 0, RRect{0, 0, w - 1, h - 1}); }
  // The first instance of an object in the current room.
  CInstance* First(int32_t object) {
    const auto& list = rt->Room()->ObjectInstances(object);
    return list.empty() ? nullptr : list.front();
  }
  std::string LastError() const { return state->error.last; }

  std::unique_ptr<CMotionFamily> family;
};

}  // namespace bk
