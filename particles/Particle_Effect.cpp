/*
 * Builds the ready-made effects: each kind comes in three size classes, made into reserved
 * particle types from one row of medium settings, and explosions add a smoke type for each class.
 * create_effect first makes sure those types exist. It then adds particles to one of two hidden
 * systems, one drawn above and one below, each made on its first use. Rain and snow also rewrite
 * their type's life from the room height every time they are created. clear_effects empties both
 * systems but keeps them and the types.
 */
#include "particles/Particle_Effect.h"

#include <cmath>

#include "script/Function_Math.h"

namespace bk {

namespace {

// The order of the kinds is the order of the rows in kRows.
enum Kind {
  kExplosion,
  kRing,
  kEllipse,
  kFirework,
  kSmoke,
  kSmokeUp,
  kStar,
  kSpark,
  kFlare,
  kCloud,
  kRain,
  kSnow
};

// The medium settings of each kind; sizes and speeds scale with the size class, lives
// lengthen a little for larger effects.
struct REffectRow {
  int shape;
  double size_min, size_max, size_incr;
  double speed_min, speed_max, speed_incr;
  double dir_min, dir_max, dir_wiggle;
  double gravity;
  int life_min, life_max;
  double alpha1, alpha2, alpha3;
  double ang_min, ang_max, ang_incr;
  bool ang_relative;
  double yscale;
};

// One row for each Kind, in enum order; the size class scales these values when the types are
// built.
constexpr REffectRow kRows[kEffectKinds] = {
    // shape  size min/max/incr    speed min/max/incr  dir min/max/wiggle grav  life   alpha 1/2/3
    // angle min/max/incr rel yscale
    {10, 0.4, 0.6, 0.0, 1.0, 3.0, -0.1, 0, 360,   0, 0,
     10, 15,  0.8, 0.6, 0.0, 0,   360,  0, false, 1},  // explosion
    {6,  0.1, 0.1, 0.08, 0.0, 0.0, 0.0, 0, 0,     0, 0,
     15, 15,  1.0, 0.7,  0.0, 0,   0,   0, false, 1},  // ring
    {6,  0.1, 0.1, 0.08, 0.0, 0.0, 0.0, 0, 0,     0,  0,
     15, 15,  1.0, 0.7,  0.0, 0,   0,   0, false, 0.5},  // ellipse
    {8,  0.1, 0.2, 0.0, 0.5, 4.0, -0.05, 0, 360,   0, 0.1,
     20, 30,  1.0, 0.8, 0.0, 0,   0,     0, false, 1},  // firework
    {10, 0.4, 0.4, 0.01, 0.0, 0.0, 0.0, 0, 0,     0, 0,
     25, 30,  0.6, 0.4,  0.0, 0,   360, 0, false, 1},  // smoke
    {10, 0.4, 0.4, 0.01, 1.0, 1.5, 0.0, 85, 95,    0, 0,
     30, 35,  0.6, 0.4,  0.0, 0,   360, 0,  false, 1},  // smoke up
    {4,  0.1, 0.1, 0.03, 0.0, 0.0, 0.0, 0, 0,     0, 0,
     20, 20,  1.0, 1.0,  0.0, 0,   360, 5, false, 1},  // star
    {9,  0.6, 0.6, -0.02, 0.0, 0.0, 0.0, 0, 0,     0, 0,
     15, 15,  1.0, 1.0,   0.0, 0,   360, 2, false, 1},  // spark
    {8,  0.7, 0.7, -0.03, 0.0, 0.0, 0.0, 0, 0,     0, 0,
     20, 20,  1.0, 0.8,   0.0, 0,   0,   0, false, 1},  // flare
    {10,  1.5, 2.0, 0.0, 0.0, 0.0, 0.0, 0, 0,     0, 0,
     100, 100, 0.0, 0.4, 0.0, 0,   360, 0, false, 1},  // cloud
    {3,  0.2, 0.2, 0.0, 10.0, 11.0, 0.0, 260, 260,  0, 0,
     60, 60,  0.6, 0.6, 0.6,  0,    0,   0,   true, 1},  // rain
    {13,  0.1, 0.25, 0.0, 1.0, 2.0, 0.0, 265, 275,   20, 0,
     300, 300, 0.8,  0.8, 0.8, 0,   360, 1,   false, 1},  // snow
};

// The black puff under an explosion.
constexpr REffectRow kExplosionSmoke = {10, 0.8, 0.8, 0.02, 0,   0, 0,   0, 0,     0, 0,
                                        15, 20,  0.5, 0.3,  0.0, 0, 360, 0, false, 1};

// Indexed by size class: 0 small, 1 medium, 2 large.
constexpr double kSizeScale[3] = {0.5, 1.0, 2.0};
constexpr double kLifeScale[3] = {0.8, 1.0, 1.3};

// Any size other than 0 or 2 counts as medium, e.g. 5 gives class 1.
int SizeClass(int size) {
  return size == 0 ? 0 : size == 2 ? 2 : 1;
}
// Each kind has three adjacent slots, e.g. firework (3) large (2) gives 11; the smoke slots come
// after the last kind's three.
int TypeIndex(int kind, int size_class) {
  return kind * 3 + size_class;
}
int SmokeIndex(int size_class) {
  return kEffectKinds * 3 + size_class;
}

// Sizes, speeds and gravity scale with the size factor and lives with the life factor, rounded.
// E.g. a large explosion's lives 10 and 15 become 13 and lround(19.5) = 20. Directions, alphas and
// angles are not scaled, and gravity always points at 270.
RParticleType TypeFrom(const REffectRow& row, int size_class) {
  const double s = kSizeScale[size_class], l = kLifeScale[size_class];
  RParticleType t;
  t.exists = true;
  t.shape = row.shape;
  t.size_min = row.size_min * s;
  t.size_max = row.size_max * s;
  t.size_incr = row.size_incr * s;
  t.yscale = row.yscale;
  t.speed_min = row.speed_min * s;
  t.speed_max = row.speed_max * s;
  t.speed_incr = row.speed_incr * s;
  t.dir_min = row.dir_min;
  t.dir_max = row.dir_max;
  t.dir_wiggle = row.dir_wiggle;
  t.grav_amount = row.gravity * s;
  t.grav_dir = 270;
  t.life_min = int(std::lround(row.life_min * l));
  t.life_max = int(std::lround(row.life_max * l));
  t.alpha1 = row.alpha1;
  t.alpha2 = row.alpha2;
  t.alpha3 = row.alpha3;
  t.ang_min = row.ang_min;
  t.ang_max = row.ang_max;
  t.ang_incr = row.ang_incr;
  t.ang_relative = row.ang_relative;
  return t;
}

// Made on first use at depth -100000 (above) or 100000 (below); a system that exists is returned
// as it is.
RParticleSystem& EffectSystem(CParticles& world, bool above) {
  RParticleSystem& s = world.hidden[above ? CParticles::kEffectsAbove : CParticles::kEffectsBelow];
  if (!s.exists) {
    s = RParticleSystem{};
    s.exists = true;
    s.depth = above ? -100000 : 100000;
  }
  return s;
}

}  // namespace

void define_effect_types(CParticles& world) {
  // The types count as defined once the reserved list is long enough and its first entry exists;
  // resize only ever grows it.
  if (world.reserved.size() >= size_t(kEffectTypeCount) && world.reserved[0].exists) return;
  if (world.reserved.size() < size_t(kEffectTypeCount)) world.reserved.resize(kEffectTypeCount);
  for (int kind = 0; kind < kEffectKinds; ++kind)
    for (int c = 0; c < 3; ++c)
      world.reserved[size_t(TypeIndex(kind, c))] = TypeFrom(kRows[kind], c);
  for (int c = 0; c < 3; ++c) world.reserved[size_t(SmokeIndex(c))] = TypeFrom(kExplosionSmoke, c);
}

void create_effect(CParticles& world, bool above, int kind, double x, double y, int size, int color,
                   double room_width, double room_height) {
  if (kind < 0 || kind >= kEffectKinds) return;
  define_effect_types(world);
  RParticleSystem& system = EffectSystem(world, above);
  const int c = SizeClass(size);
  // Effect types are addressed as kReservedTypeBase plus their reserved index.
  const int type = kReservedTypeBase + TypeIndex(kind, c);
  switch (kind) {
    case kExplosion:
      // One black smoke particle is created first, then 20 in the given colour.
      world.CreateColored(system, x, y, kReservedTypeBase + SmokeIndex(c), 0x000000, 1);
      world.CreateColored(system, x, y, type, color, 20);
      break;
    case kFirework:
      world.CreateColored(system, x, y, type, color, c == 0 ? 75 : c == 1 ? 150 : 250);
      break;
    case kRain:
    case kSnow: {
      // They fall from just above the room, anywhere along its width (rain drifts left as it
      // falls, so it may start a little right of the room), and live until they are below it.
      RParticleType& t = world.reserved[size_t(type - kReservedTypeBase)];
      const double fall =
          t.speed_min * (kind == kRain ? std::sin(80 * 3.14159265358979 / 180) : 0.9);
      const int life = int(std::ceil((std::max(0.0, room_height) + 40) / std::max(0.1, fall)));
      t.life_min = t.life_max = std::min(life, 100000);
      // x and y are ignored here. Snow starts from -20 to width + 20; rain starts from 0 to width
      // + 0.18·height. Both start at y = -20.
      const double spread = kind == kRain ? room_width + room_height * 0.18 : room_width + 40;
      const double px = (kind == kRain ? 0 : -20) + spread * RandomReal(world.Random());
      world.CreateColored(system, px, -20, type, color, 1);
      break;
    }
    default:
      world.CreateColored(system, x, y, type, color, 1);
      break;
  }
}

// Only the particles go; the systems and the reserved types stay.
void clear_effects(CParticles& world) {
  world.hidden[CParticles::kEffectsBelow].particles.clear();
  world.hidden[CParticles::kEffectsAbove].particles.clear();
}

}  // namespace bk
