// Games with the particle family, run headless; with `Display()` they draw into a real
// offscreen frame that can be read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/Graphics_Main.h"
#include "particles/Particle_Family.h"
#include "roomdraw/RoomDraw_Fixture.h"

namespace bk {

class ParticleGameTest : public RoomDrawTest {
 protected:
  // The offscreen display is opened only by the tests that draw.
  void SetUp() override {}
  void TearDown() override {
    rt.reset();
    family.reset();
    display.reset();
  }
  // False (and the test skipped) when no offscreen display can be opened here.
  bool Display() {
    RoomDrawTest::SetUp();
    return display != nullptr;
  }

  // As Make, with the particle functions registered before any code compiles.
  CRuntime& MakeGame(int64_t frames = -1) { return MakeWithFamily(family, Options(frames)); }
  // The game started (with the display when one is open): the first room is entered.
  CRuntime& StartGame() {
    MakeGame();
    if (display) rt->SetFrontEnd(display.get());
    rt->StartGame();
    return *rt;
  }
  double Num(const std::string& code) { return Exec(code).Real(); }
  CParticles& World() { return family->world; }

  std::unique_ptr<CParticleFamily> family;
};

}  // namespace bk
