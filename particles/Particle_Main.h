// Particle types, particle systems and the parts of a system that act on its particles
// (emitters, attractors, destroyers, deflectors, changers): their records, the id tables
// the script functions use, creating particles, bursts from emitters and the update of a
// system, one step of every particle in a fixed order. Drawing lives in Particle_Draw.h.
//
// Every random number comes from the game's generator, so a seeded run makes the same
// particles. Particles are kept by value in one array per system; removal compacts it in
// place and creation grows it in blocks of 100, so a steady stream allocates nothing.
// A system holds at most kMaxParticlesPerSystem particles: what would go beyond is not
// made, which bounds the memory of endless streams and of secondary particles that spawn
// themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bk {

class ScriptState;

constexpr int kShapeCount = 14;
constexpr size_t kMaxParticlesPerSystem = 500000;
// Types that scripts cannot name (the effects' and the particle actions') have ids from here.
constexpr int kReservedTypeBase = 1 << 30;

struct RParticleType {
  bool exists = false;
  int sprite = -1;  // -1: the built-in shape
  bool animat = true, stretch = false, random_image = false;
  int shape = 0;
  double size_min = 1, size_max = 1, size_incr = 0, size_wiggle = 0;
  double xscale = 1, yscale = 1;
  int life_min = 100, life_max = 100;
  int death_type = 0, death_number = 0;
  int step_type = 0, step_number = 0;
  double speed_min = 0, speed_max = 0, speed_incr = 0, speed_wiggle = 0;
  double dir_min = 0, dir_max = 0, dir_incr = 0, dir_wiggle = 0;
  double grav_amount = 0, grav_dir = 270;
  double ang_min = 0, ang_max = 0, ang_incr = 0, ang_wiggle = 0;
  bool ang_relative = false;
  // 0 one colour, 1 two over the life, 2 three over the life, 3 random RGB ranges,
  // 4 random HSV ranges, 5 random mix of two.
  int color_mode = 0;
  std::array<double, 6> color_params{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  double alpha1 = 1, alpha2 = 1, alpha3 = 1;
  bool additive = false;
};

struct RParticle {
  bool alive = true;
  int type = 0;
  int age = 0, life = 0;
  double x = 0, y = 0, xprevious = 0, yprevious = 0;
  double speed = 0, direction = 0, angle = 0;
  int color = 0xFFFFFF;
  double alpha = 1, size = 1;
  int image = 0;
  int seed = 0;  // 0..99999, the phase of the wiggles
  // After a step that turned the motion into a vector (gravity, attractors), the vector is
  // kept and `direction` is worked out from it only when something needs it: a falling
  // particle moves on by its vector without turning it into an angle and back every step.
  double vx = 0, vy = 0;
  bool vector = false;
};

// The particle's direction in degrees, [0, 360) when it comes from the vector.
double direction_of(const RParticle& p);
// Makes `direction` current (and drops the kept vector).
void settle_direction(RParticle& p);

struct REmitter {
  bool exists = false;
  int number = 0;  // stream amount per step; -n: one particle with chance 1/n
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int shape = 0;         // 0 rectangle, 1 ellipse, 2 diamond, 3 line
  int distribution = 0;  // 0 linear, 1 gaussian, 2 inverse gaussian
  int type = 0;
};

struct RAttractor {
  bool exists = false;
  double x = 0, y = 0, force = 0, dist = 100;
  int kind = 0;  // 0 constant, 1 linear, 2 quadratic
  bool additive = false;
};

struct RDestroyer {
  bool exists = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int shape = 0;  // 0 rectangle, 1 ellipse, 2 diamond
};

struct RDeflector {
  bool exists = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int kind = 0;  // 0 vertical, 1 horizontal
  double friction = 0;
};

struct RChanger {
  bool exists = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int shape = 0;
  int parttype1 = 0, parttype2 = 0;
  int kind = 0;  // 0 all, 1 shape, 2 motion
};

struct RParticleSystem {
  bool exists = false;
  std::vector<RParticle> particles;
  std::vector<REmitter> emitters;
  std::vector<RAttractor> attractors;
  std::vector<RDestroyer> destroyers;
  std::vector<RDeflector> deflectors;
  std::vector<RChanger> changers;
  bool oldtonew = true;
  double depth = 0;
  double x = 0, y = 0;
  bool auto_update = true, auto_draw = true;
};

// The lowest free slot of an id table (a destroyed entry keeps its slot), else a new one.
template <class T>
int create_in(std::vector<T>& table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (!table[i].exists) {
      table[i] = T{};
      table[i].exists = true;
      return int(i);
    }
  table.emplace_back();
  table.back().exists = true;
  return int(table.size()) - 1;
}
// The entry of an id, or null when it does not exist.
template <class T>
T* find_in(std::vector<T>& table, int id) {
  if (id < 0 || size_t(id) >= table.size() || !table[size_t(id)].exists) return nullptr;
  return &table[size_t(id)];
}

// A value from the triangle wave of `period` at `phase`: -1 at 0, 1 at half the period.
double triangle(double phase, double period);

// The particle machinery of one game.
class CParticles {
 public:
  explicit CParticles(ScriptState& random) : random_(random) {}

  std::vector<RParticleType> types;      // ids 0.. as scripts see them
  std::vector<RParticleType> reserved;   // ids kReservedTypeBase..
  std::vector<RParticleSystem> systems;  // ids 0.. as scripts see them
  // Systems that scripts cannot name: the effects' (below and above the instances) and the
  // particle actions'. They are updated and drawn like the others while they exist.
  enum { kEffectsBelow, kEffectsAbove, kActions, kHiddenCount };
  std::array<RParticleSystem, kHiddenCount> hidden;

  // A type by id (script or reserved); null when it does not exist.
  RParticleType* Type(int id);
  const RParticleType* Type(int id) const;

  // Makes `number` particles of `type` at (x, y) (none for number < 1 or a missing type).
  void Create(RParticleSystem& system, double x, double y, int type, int64_t number);
  // As Create, each particle taking `color`.
  void CreateColored(RParticleSystem& system, double x, double y, int type, int color,
                     int64_t number);
  // `number` particles at random places of the emitter's region; -n: one with chance 1/n.
  void Burst(RParticleSystem& system, const REmitter& emitter, int type, int64_t number);
  // One step of every particle of the system.
  void Update(RParticleSystem& system);
  // Every existing system that updates automatically.
  void UpdateAll();
  void Clear();
  ScriptState& Random() { return random_; }

  // A random value in [lo, hi]: 0 linear, 1 gaussian, 2 inverse gaussian.
  double RandomIn(double lo, double hi, int distribution);
  // The particle a type makes at (x, y), without adding it anywhere.
  RParticle Make(const RParticleType& type, int type_id, double x, double y);

 private:
  // How many of `number` (negative: one with chance 1/|number|) to make, within the room
  // the system has left.
  size_t Count(const RParticleSystem& system, int64_t number);
  void Reserve(RParticleSystem& system, size_t more);
  void Move(RParticleSystem& system);
  void Deflect(RParticleSystem& system);
  void Change(RParticleSystem& system);
  void Destroy(RParticleSystem& system);
  void Looks(RParticleSystem& system);

  ScriptState& random_;
};

// True when (x, y) lies in the box (bounds inclusive) and in its shape (0 the box,
// 1 the ellipse in it, 2 the diamond in it).
bool inside_region(double x, double y, double xmin, double xmax, double ymin, double ymax,
                   int shape);

}  // namespace bk
