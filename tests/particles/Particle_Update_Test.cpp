// The particle machinery on its own: creation values from the seeded generator, the update
// of a system in its order, life, secondary particles, emitters and the bounds on bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Function_Graphics.h"
#include "particles/Particle_Main.h"
#include "script/Function_Math.h"
#include "script/Script_State.h"

namespace bk {
namespace {

class ParticleUpdate : public ::testing::Test {
 protected:
  ParticleUpdate() { state.random_seed = 12345; }
  int Type() { return create_in(world.types); }
  RParticleType& T(int id) { return world.types[size_t(id)]; }
  RParticleSystem& System() {
    if (world.systems.empty()) create_in(world.systems);
    return world.systems[0];
  }
  RParticle& P(size_t i) { return System().particles[i]; }

  ScriptState state;
  CParticles world{state};
};

TEST(ParticleTriangle, RisesToOneAtHalfPeriodAndFallsBack) {
  const struct {
    double phase, period, value;
  } cases[] = {{0, 24, -1}, {6, 24, 0}, {12, 24, 1}, {18, 24, 0}, {23, 24, -1 + 2.0 / 12},
               {5, 20, 0},  {4, 16, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(triangle(c.phase, c.period), c.value, 1e-12) << c.phase << "/" << c.period;
}

// A seeded burst makes the same particles every time, with every value drawn in its range in
// a fixed order from the game's generator.
TEST_F(ParticleUpdate, SeededCreationIsRepeatableAndDrawsInOrder) {
  const int t = Type();
  T(t).speed_min = 1, T(t).speed_max = 3;
  T(t).dir_min = 10, T(t).dir_max = 20;
  T(t).ang_min = 0, T(t).ang_max = 90;
  T(t).life_min = 10, T(t).life_max = 20;
  T(t).size_min = 0.5, T(t).size_max = 1.5;
  T(t).alpha1 = 0.25;
  T(t).random_image = true;
  T(t).color_mode = 3;
  T(t).color_params = {0, 255, 10, 10, 100, 200};
  world.Create(System(), 5, 6, t, 3);
  ASSERT_EQ(System().particles.size(), 3u);

  // The same draws, by hand, in the documented order.
  ScriptState replay;
  replay.random_seed = 12345;
  for (size_t i = 0; i < 3; ++i) {
    const RParticle& p = P(i);
    const double speed = 1 + 2 * RandomReal(replay);
    const double dir = 10 + 10 * RandomReal(replay);
    const double angle = 90 * RandomReal(replay);
    const double life = 10 + 10 * RandomReal(replay);
    const double r = 255 * RandomReal(replay);  // green's range is empty: no draw
    const double b = 100 + 100 * RandomReal(replay);
    const double size = 0.5 + RandomReal(replay);
    const int image = RandomBelow(replay, 10000);
    const int seed = RandomBelow(replay, 100000);
    EXPECT_DOUBLE_EQ(p.speed, speed);
    EXPECT_DOUBLE_EQ(p.direction, dir);
    EXPECT_DOUBLE_EQ(p.angle, angle);
    EXPECT_EQ(p.life, int(std::nearbyint(life)));
    EXPECT_EQ(p.color, make_color_rgb(int(std::nearbyint(r)), 10, int(std::nearbyint(b))));
    EXPECT_DOUBLE_EQ(p.size, size);
    EXPECT_EQ(p.image, image);
    EXPECT_EQ(p.seed, seed);
    EXPECT_EQ(p.age, 0);
    EXPECT_DOUBLE_EQ(p.alpha, 0.25);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.xprevious, 5);
    EXPECT_EQ(p.y, 6);
  }
  EXPECT_EQ(state.random_seed, replay.random_seed);

  ScriptState again;
  again.random_seed = 12345;
  CParticles other(again);
  other.types = world.types;
  create_in(other.systems);
  other.Create(other.systems[0], 5, 6, t, 3);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(other.systems[0].particles[i].seed, P(i).seed);
    EXPECT_EQ(other.systems[0].particles[i].speed, P(i).speed);
  }
}

TEST_F(ParticleUpdate, NothingIsMadeForMissingTypesOrCountsBelowOne) {
  const int t = Type();
  world.Create(System(), 0, 0, t, 0);
  world.Create(System(), 0, 0, t, -3);
  world.Create(System(), 0, 0, 7, 5);
  world.Create(System(), 0, 0, kReservedTypeBase, 5);
  EXPECT_TRUE(System().particles.empty());
}

// Speed increment, then gravity turned into the vector, then the move.
TEST_F(ParticleUpdate, MotionAddsIncrementThenGravity) {
  const int t = Type();
  T(t).speed_min = T(t).speed_max = 1;
  T(t).speed_incr = 1;
  T(t).grav_amount = 1;
  T(t).grav_dir = 270;
  world.Create(System(), 10, 10, t, 1);
  world.Update(System());
  // Speed 2 to the right plus 1 down.
  EXPECT_NEAR(P(0).x, 12, 1e-9);
  EXPECT_NEAR(P(0).y, 11, 1e-9);
  EXPECT_NEAR(P(0).speed, std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(direction_of(P(0)), 360 - std::atan2(1, 2) * 180 / M_PI, 1e-9);
  EXPECT_EQ(P(0).xprevious, 10);
  EXPECT_EQ(P(0).yprevious, 10);
}

// Over many steps gravity adds up: the horizontal speed stays, the vertical one grows by the
// gravity each step, and the direction follows the motion.
TEST_F(ParticleUpdate, GravityAccumulatesOverSteps) {
  const int t = Type();
  T(t).speed_min = T(t).speed_max = 2;
  T(t).grav_amount = 1;
  T(t).grav_dir = 270;
  T(t).life_min = T(t).life_max = 1000;
  world.Create(System(), 0, 0, t, 1);
  for (int n = 1; n <= 20; ++n) {
    world.Update(System());
    ASSERT_NEAR(P(0).x, 2.0 * n, 1e-9) << n;
    ASSERT_NEAR(P(0).y, n * (n + 1) / 2.0, 1e-9) << n;
    ASSERT_NEAR(P(0).speed, std::hypot(2.0, n), 1e-9) << n;
    ASSERT_NEAR(direction_of(P(0)), 360 - std::atan2(n, 2.0) * 180 / M_PI, 1e-9) << n;
  }
}

TEST_F(ParticleUpdate, AttractorForceByKindAndDistance) {
  const struct {
    int kind;
    bool additive;
    double start_x;  // the attractor is at x = 100, dist 50, force 2
    double moved;    // x after one update (the particle has no speed of its own)
  } cases[] = {
      {0, false, 80, 82},             // constant: 2 towards it
      {1, false, 75, 75 + 2 * 0.5},   // linear: scaled by (50 - 25) / 50
      {2, false, 75, 75 + 2 * 0.25},  // quadratic: by the square of that
      {2, false, 50, 50},             // at exactly dist: no force
      {0, false, 100, 100},           // on the attractor: none
      {0, false, 40, 40},             // beyond dist: none
      {0, true, 80, 82},              // additive: into the velocity
  };
  for (const auto& c : cases) {
    world.Clear();
    const int t = Type();
    RParticleSystem& s = System();
    const int a = create_in(s.attractors);
    s.attractors[size_t(a)] = {true, 100, 0, 2, 50, c.kind, c.additive};
    world.Create(s, c.start_x, 0, t, 1);
    world.Update(s);
    EXPECT_NEAR(P(0).x, c.moved, 1e-9) << "kind " << c.kind << " from " << c.start_x;
    // Only an additive attractor leaves a speed behind.
    EXPECT_NEAR(P(0).speed, c.additive ? 2 : 0, 1e-9);
    world.Update(s);
    if (!c.additive && c.moved == c.start_x) {
      EXPECT_NEAR(P(0).x, c.start_x, 1e-9);
    }
  }
}

TEST_F(ParticleUpdate, DeflectorsMirrorTheStepAndTakeFriction) {
  const struct {
    int kind;
    double dir;
    double x, y;  // after one update
    double direction;
  } cases[] = {
      {1, 0, 8, 10, 180},   // horizontal: moving right into the box, sent back left
      {0, 270, 10, 8, 90},  // vertical: moving down into the box, sent back up
  };
  for (const auto& c : cases) {
    world.Clear();
    const int t = Type();
    T(t).speed_min = T(t).speed_max = 2;
    T(t).dir_min = T(t).dir_max = c.dir;
    RParticleSystem& s = System();
    const int d = create_in(s.deflectors);
    s.deflectors[size_t(d)] = {true, 11, 20, 11, 20, c.kind, 0.5};
    if (c.kind == 1)
      s.deflectors[size_t(d)].ymin = 0;
    else
      s.deflectors[size_t(d)].xmin = 0;
    world.Create(s, 10, 10, t, 1);
    world.Update(s);
    EXPECT_NEAR(P(0).x, c.x, 1e-9);
    EXPECT_NEAR(P(0).y, c.y, 1e-9);
    EXPECT_NEAR(P(0).direction, c.direction, 1e-9);
    EXPECT_NEAR(P(0).speed, 1.5, 1e-9);
  }
}

// A particle stepping into a deflector is sent back before the destroyers look: a destroyer
// where the step would have ended does not catch it.
TEST_F(ParticleUpdate, DeflectorsActBeforeDestroyers) {
  const int t = Type();
  T(t).speed_min = T(t).speed_max = 2;
  RParticleSystem& s = System();
  s.deflectors.push_back({true, 11, 20, 0, 20, 1, 0});
  s.destroyers.push_back({true, 11, 20, 0, 20, 0});
  world.Create(s, 10, 10, t, 1);
  world.Update(s);
  ASSERT_EQ(s.particles.size(), 1u);
  EXPECT_NEAR(P(0).x, 8, 1e-9);
}

TEST_F(ParticleUpdate, ChangersReplaceTakeLooksOrTakeMotion) {
  for (int kind = 0; kind < 3; ++kind) {
    world.Clear();
    const int a = Type(), b = Type();
    T(a).life_min = T(a).life_max = 50;
    T(b).life_min = T(b).life_max = 7;
    T(b).speed_min = T(b).speed_max = 3;
    T(b).dir_min = T(b).dir_max = 90;
    T(b).size_min = T(b).size_max = 4;
    T(b).color_params[0] = 0x123456;
    RParticleSystem& s = System();
    const int c = create_in(s.changers);
    s.changers[size_t(c)] = {true, -5, 5, -5, 5, 1, a, b, kind};
    world.Create(s, 0, 0, a, 1);
    world.Create(s, 4.9, 4.9, a, 1);  // in the box but outside its ellipse
    world.Update(s);
    EXPECT_EQ(P(0).type, b) << kind;
    EXPECT_EQ(P(1).type, a) << kind;
    EXPECT_EQ(P(0).life, kind == 0 ? 7 : 50) << kind;
    EXPECT_EQ(P(0).age, kind == 0 ? 0 : 1) << kind;
    EXPECT_EQ(P(0).color, kind == 2 ? 0xFFFFFF : 0x123456) << kind;
    EXPECT_EQ(P(0).speed, kind == 1 ? 0 : 3) << kind;
  }
}

TEST_F(ParticleUpdate, DestroyersRemoveWhatIsInsideTheirShape) {
  const struct {
    int shape;
    double x, y;
    bool removed;
  } cases[] = {{0, 9, 9, true},  {1, 9, 9, false}, {1, 5, 9, true},
               {2, 8, 8, false}, {2, 5, 2, true},  {0, 11, 5, false}};
  for (const auto& c : cases) {
    world.Clear();
    const int t = Type();
    RParticleSystem& s = System();
    const int d = create_in(s.destroyers);
    s.destroyers[size_t(d)] = {true, 0, 10, 0, 10, c.shape};
    world.Create(s, c.x, c.y, t, 1);
    world.Update(s);
    EXPECT_EQ(s.particles.size(), c.removed ? 0u : 1u) << c.shape << " at " << c.x << "," << c.y;
  }
}

// A particle dies in the update in which its age reaches its life, and its death particles
// appear at its place in that update.
TEST_F(ParticleUpdate, LifeEndsWhenAgeReachesLifeWithDeathParticles) {
  for (int life : {1, 3}) {
    world.Clear();
    const int t = Type(), d = Type();
    T(t).life_min = T(t).life_max = life;
    T(t).speed_min = T(t).speed_max = 1;
    T(t).death_type = d;
    T(t).death_number = 2;
    world.Create(System(), 0, 0, t, 1);
    for (int step = 1; step < life; ++step) world.Update(System());
    ASSERT_EQ(System().particles.size(), 1u);
    const double x = P(0).x;
    world.Update(System());
    ASSERT_EQ(System().particles.size(), 2u) << life;
    EXPECT_EQ(P(0).type, d);
    EXPECT_EQ(P(0).xprevious, x);  // made where the particle died, then moved with their own type
  }
}

TEST_F(ParticleUpdate, NegativeStepNumberIsAChance) {
  const int t = Type(), s = Type();
  T(t).step_type = s;
  T(t).step_number = -4;
  world.Create(System(), 0, 0, t, 4000);
  world.Update(System());
  const size_t made = System().particles.size() - 4000;
  EXPECT_GT(made, 850u);
  EXPECT_LT(made, 1150u);
}

// Only the particles that were there when the update began age and spawn: a type that is its
// own step type grows by generations, and never beyond a system's bound.
TEST_F(ParticleUpdate, SelfSpawningTypeGrowsByGenerationsUpToTheBound) {
  const int t = Type();
  T(t).step_type = t;
  T(t).step_number = 2;
  world.Create(System(), 0, 0, t, 1);
  world.Update(System());
  EXPECT_EQ(System().particles.size(), 3u);
  world.Update(System());
  EXPECT_EQ(System().particles.size(), 9u);
  for (int i = 0; i < 12; ++i) world.Update(System());
  EXPECT_EQ(System().particles.size(), kMaxParticlesPerSystem);
}

TEST_F(ParticleUpdate, HugeStreamsAndBurstsStopAtTheBound) {
  const int t = Type();
  RParticleSystem& s = System();
  const int e = create_in(s.emitters);
  s.emitters[size_t(e)].type = t;
  s.emitters[size_t(e)].number = 1000000;
  world.Update(s);
  EXPECT_EQ(s.particles.size(), kMaxParticlesPerSystem);
  world.Update(s);
  EXPECT_EQ(s.particles.size(), kMaxParticlesPerSystem);
  world.Create(s, 0, 0, t, int64_t(1) << 40);
  EXPECT_EQ(s.particles.size(), kMaxParticlesPerSystem);
}

TEST_F(ParticleUpdate, NegativeLivesSizesAndDestroyedTypes) {
  const int t = Type(), gone = Type();
  T(t).life_min = T(t).life_max = -5;
  T(t).size_min = T(t).size_max = -2;
  T(gone).speed_min = T(gone).speed_max = 1;
  world.Create(System(), 0, 0, t, 1);
  world.Create(System(), 0, 0, gone, 1);
  EXPECT_EQ(P(0).size, -2);
  world.types[size_t(gone)] = RParticleType{};
  world.Update(System());
  // The negative life ends at once; the particle of the destroyed type keeps going as it was.
  ASSERT_EQ(System().particles.size(), 1u);
  EXPECT_EQ(P(0).x, 1);
}

TEST_F(ParticleUpdate, AlphaAndColourFollowTheLife) {
  const int t = Type();
  T(t).life_min = T(t).life_max = 10;
  T(t).alpha1 = 1, T(t).alpha2 = 0.5, T(t).alpha3 = 0;
  T(t).color_mode = 1;
  T(t).color_params[0] = 0x0000FF;
  T(t).color_params[1] = 0xFF0000;
  const int u = Type();
  T(u).life_min = T(u).life_max = 8;
  T(u).color_mode = 2;
  T(u).color_params = {0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0};
  world.Create(System(), 0, 0, t, 1);
  world.Create(System(), 0, 0, u, 1);
  const struct {
    int age;
    double alpha;
    int color, color3;
  } after[] = {
      {1, 0.9, merge_color(0x0000FF, 0xFF0000, 0.1), merge_color(0x0000FF, 0x00FF00, 0.25)},
      {2, 0.8, merge_color(0x0000FF, 0xFF0000, 0.2), merge_color(0x0000FF, 0x00FF00, 0.5)},
      {5, 0.5, merge_color(0x0000FF, 0xFF0000, 0.5), merge_color(0x00FF00, 0xFF0000, 0.25)},
      {6, 0.4, merge_color(0x0000FF, 0xFF0000, 0.6), merge_color(0x00FF00, 0xFF0000, 0.5)},
  };
  int age = 0;
  for (const auto& a : after) {
    while (age < a.age) {
      world.Update(System());
      ++age;
    }
    EXPECT_NEAR(P(0).alpha, a.alpha, 1e-9) << a.age;
    EXPECT_EQ(P(0).color, a.color) << a.age;
    EXPECT_EQ(P(1).color, a.color3) << a.age;
  }
}

TEST_F(ParticleUpdate, EmitterShapesKeepParticlesInside) {
  const int t = Type();
  RParticleSystem& s = System();
  const struct {
    int shape, distribution;
  } cases[] = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 2}, {3, 1}, {0, 2}};
  for (const auto& c : cases) {
    s.particles.clear();
    REmitter e{true, 0, 100, 200, 0, 50, c.shape, c.distribution, t};
    world.Burst(s, e, t, 2000);
    ASSERT_EQ(s.particles.size(), 2000u);
    for (const RParticle& p : s.particles) {
      const double u = (p.x - 100) / 100, v = p.y / 50;
      ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1);
      if (c.shape == 1) {
        ASSERT_LE((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5), 0.25 + 1e-12);
      }
      if (c.shape == 2) {
        ASSERT_LE(std::fabs(u - 0.5) + std::fabs(v - 0.5), 0.5 + 1e-12);
      }
      if (c.shape == 3) {
        ASSERT_NEAR(u, v, 1e-12);
      }
    }
  }
}

TEST_F(ParticleUpdate, GaussianEllipseIsDensestAtTheCentre) {
  const int t = Type();
  RParticleSystem& s = System();
  auto central = [&](int distribution) {
    s.particles.clear();
    world.Burst(s, REmitter{true, 0, 0, 100, 0, 100, 1, distribution, t}, t, 4000);
    int n = 0;
    for (const RParticle& p : s.particles) n += std::hypot(p.x - 50, p.y - 50) < 20;
    return n;
  };
  const int linear = central(0), gaussian = central(1), inverse = central(2);
  EXPECT_GT(gaussian, linear * 3 / 2);
  EXPECT_LT(inverse, linear);
}

TEST_F(ParticleUpdate, StreamsRunAfterTheLooksAndNegativeStreamsAreAChance) {
  const int t = Type();
  T(t).size_incr = 1;
  T(t).life_min = T(t).life_max = 100000;
  RParticleSystem& s = System();
  const int e = create_in(s.emitters);
  s.emitters[size_t(e)] = REmitter{true, 3, 0, 0, 0, 0, 0, 0, t};
  world.Update(s);
  ASSERT_EQ(s.particles.size(), 3u);
  EXPECT_EQ(P(0).size, 1);  // new this step: not grown yet
  EXPECT_EQ(P(0).age, 0);
  s.emitters[size_t(e)].number = -10;
  size_t before = s.particles.size();
  for (int i = 0; i < 1000; ++i) world.Update(s);
  const size_t made = s.particles.size() - before;
  EXPECT_GT(made, 60u);
  EXPECT_LT(made, 140u);
}

}  // namespace
}  // namespace bk
