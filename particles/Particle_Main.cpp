/*
 * Holds the particle machinery: making particles from types, bursts from emitters and one step of
 * a whole system. Update runs a fixed order: ageing with death and step spawns, removal of the
 * dead, motion, deflectors, changers, destroyers, looks, then emitter streams. Type ids are split
 * at kReservedTypeBase between the script table and the reserved table, and every random draw goes
 * through the ScriptState generator. A particle's heading is held either as speed and direction or
 * as a kept vector, and settle_direction turns the vector back into a direction only when a step
 * needs it.
 */
#include "particles/Particle_Main.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Function_Graphics.h"
#include "script/Function_Math.h"
#include "script/Variable_Class.h"

namespace bk {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;
// The type used for particles whose type was destroyed: they keep moving as they were,
// without any change, spawn nothing and are not drawn.
const RParticleType kNoType{};

// Values already in range return at once. Otherwise fmod keeps the sign, so -90 gives -90 and then
// 270; a tiny negative value plus 360 can round to exactly 360, which is mapped to 0.
double Wrap360(double d) {
  if (d >= 0 && d < 360.0) return d;
  d = std::fmod(d, 360.0);
  if (d < 0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}

// Deflectors, changers and destroyers whose box is empty or inverted are skipped.
bool ProperBox(double xmin, double xmax, double ymin, double ymax) {
  return xmin < xmax && ymin < ymax;
}

void RemoveDead(std::vector<RParticle>& particles) {
  std::erase_if(particles, [](const RParticle& p) { return !p.alive; });
}

}  // namespace

// Rising from -1 to 1 over the first half and falling back over the second; with period 24, phase
// 6 gives 0, phase 12 gives 1 and phase 18 gives 4 - 3 - 1 = 0.
double triangle(double phase, double period) {
  double v = phase / (period / 4);
  if (v > 2) v = 4 - v;
  return v - 1;
}

bool inside_region(double x, double y, double xmin, double xmax, double ymin, double ymax,
                   int shape) {
  if (x < xmin || x > xmax || y < ymin || y > ymax) return false;
  // Any shape other than 1 or 2 counts as the whole box.
  if (shape != 1 && shape != 2) return true;
  const double hw = (xmax - xmin) / 2, hh = (ymax - ymin) / 2;
  if (hw <= 0 || hh <= 0) return false;
  // Maps the box to -1..1 on each axis, so the ellipse test is the unit circle and the diamond is
  // |dx| + |dy| <= 1.
  const double dx = (x - (xmin + hw)) / hw, dy = (y - (ymin + hh)) / hh;
  if (shape == 1) return dx * dx + dy * dy <= 1;
  return std::fabs(dx) + std::fabs(dy) <= 1;
}

double direction_of(const RParticle& p) {
  // The y axis grows downward, hence -vy: a vector (0, -2), moving up, gives 90.
  return p.vector ? Wrap360(std::atan2(-p.vy, p.vx) / kRad) : p.direction;
}

void settle_direction(RParticle& p) {
  if (!p.vector) return;
  p.direction = direction_of(p);
  p.vector = false;
}

RParticleType* CParticles::Type(int id) {
  // Reserved ids index the reserved table by their offset from the base; negative ids reach
  // find_in and yield null.
  if (id >= kReservedTypeBase) return find_in(reserved, id - kReservedTypeBase);
  return find_in(types, id);
}
const RParticleType* CParticles::Type(int id) const {
  return const_cast<CParticles*>(this)->Type(id);
}

double CParticles::RandomIn(double lo, double hi, int distribution) {
  // An empty or inverted range returns lo without drawing a number.
  if (hi <= lo) return lo;
  if (distribution != 1 && distribution != 2) return lo + (hi - lo) * RandomReal(random_);
  double g = 0;
  // Rejection sampling: g is uniform in [-3, 3) and is kept with probability exp(-g²/2), a bell
  // curve cut at three deviations.
  do {
    g = (RandomReal(random_) - 0.5) * 6;
  } while (!(std::exp(-g * g / 2) > RandomReal(random_)));
  if (distribution == 1) return lo + (hi - lo) * (g + 3) / 6;
  // Shifting negative g up by 6 moves the bell's centre to the range's ends: g = 0.1 maps to about
  // 0.017 of the range, g = -0.1 to about 0.98.
  if (g < 0) g += 6;
  return lo + (hi - lo) * g / 6;
}

// The draws come in a fixed order (speed, direction, angle, life, colour, size, image, seed); a
// seeded run repeats its particles only while that order holds.
RParticle CParticles::Make(const RParticleType& t, int type_id, double x, double y) {
  RParticle p;
  p.type = type_id;
  p.x = p.xprevious = x;
  p.y = p.yprevious = y;
  p.speed = RandomIn(t.speed_min, t.speed_max, 0);
  p.direction = RandomIn(t.dir_min, t.dir_max, 0);
  p.angle = RandomIn(t.ang_min, t.ang_max, 0);
  p.life = RoundInt32(RandomIn(t.life_min, t.life_max, 0));
  p.age = 0;
  const auto& c = t.color_params;
  switch (t.color_mode) {
    case 3:
    case 4: {
      // Drawn in order: red (hue), green (saturation), blue (value).
      const int a = RoundInt32(RandomIn(c[0], c[1], 0));
      const int b = RoundInt32(RandomIn(c[2], c[3], 0));
      const int d = RoundInt32(RandomIn(c[4], c[5], 0));
      p.color = t.color_mode == 3 ? make_color_rgb(a, b, d) : make_color_hsv(a, b, d);
      break;
    }
    // A random mix of the first two colours.
    case 5:
      p.color = merge_color(int(c[0]), int(c[1]), RandomReal(random_));
      break;
    // Modes 0, 1 and 2 start on the first colour; Looks recolours modes 1 and 2 every step.
    default:
      p.color = int(c[0]);
      break;
  }
  p.alpha = t.alpha1;
  p.size = RandomIn(t.size_min, t.size_max, 0);
  p.image = t.random_image ? RandomBelow(random_, 10000) : 0;
  p.seed = RandomBelow(random_, 100000);
  return p;
}

size_t CParticles::Count(const RParticleSystem& system, int64_t number) {
  // The min keeps the subtraction from wrapping if a system ever holds more than the maximum.
  const size_t room =
      kMaxParticlesPerSystem - std::min(kMaxParticlesPerSystem, system.particles.size());
  if (number < 0) {
    // One particle with chance 1/|n|.
    const double n = -double(number);
    // For -4 this is one particle with chance 1/4, and none when the system is full.
    return RandomReal(random_) * n < 1.0 && room > 0 ? 1 : 0;
  }
  return std::min(size_t(number), room);
}

void CParticles::Reserve(RParticleSystem& system, size_t more) {
  std::vector<RParticle>& a = system.particles;
  const size_t needed = a.size() + more;
  if (needed <= a.capacity()) return;
  // Blocks of 100, but never less than half again the current capacity, so that many small
  // creations (secondary particles) do not copy the array each time.
  size_t grown = std::max(needed, a.capacity() + a.capacity() / 2);
  // With capacity 300 and 301 needed: max(301, 450) = 450, rounded up to 500.
  grown = (grown + 99) / 100 * 100;
  a.reserve(std::min(grown, std::max(needed, kMaxParticlesPerSystem)));
}

void CParticles::Create(RParticleSystem& system, double x, double y, int type, int64_t number) {
  const RParticleType* t = Type(type);
  if (!t || number < 1) return;
  const size_t n = Count(system, number);
  Reserve(system, n);
  for (size_t i = 0; i < n; ++i) system.particles.push_back(Make(*t, type, x, y));
}

// Only the particles appended from `first` on are recoloured, never older ones.
void CParticles::CreateColored(RParticleSystem& system, double x, double y, int type, int color,
                               int64_t number) {
  const size_t first = system.particles.size();
  Create(system, x, y, type, number);
  for (size_t i = first; i < system.particles.size(); ++i) system.particles[i].color = color;
}

void CParticles::Burst(RParticleSystem& system, const REmitter& e, int type, int64_t number) {
  const RParticleType* t = Type(type);
  if (!t || number == 0) return;
  const size_t n = Count(system, number);
  Reserve(system, n);
  for (size_t i = 0; i < n; ++i) {
    double u = 0, v = 0;
    for (;;) {
      // A line uses one value for both coordinates, so the points lie on the diagonal from (xmin,
      // ymin) to (xmax, ymax).
      if (e.shape == 3) {
        u = v = RandomIn(0, 1, e.distribution);
        break;
      }
      if (e.distribution == 2) {
        // One coordinate crowds at the edges, the other is spread evenly.
        if (RandomReal(random_) < 0.5) {
          u = RandomIn(0, 1, 0);
          v = RandomIn(0, 1, 2);
        } else {
          u = RandomIn(0, 1, 2);
          v = RandomIn(0, 1, 0);
        }
      } else {
        u = RandomIn(0, 1, e.distribution);
        v = RandomIn(0, 1, e.distribution);
      }
      // Points outside the ellipse or diamond inscribed in the unit square are drawn again.
      if (e.shape == 1 && (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25) continue;
      if (e.shape == 2 && std::fabs(u - 0.5) + std::fabs(v - 0.5) > 0.5) continue;
      break;
    }
    system.particles.push_back(
        Make(*t, type, e.xmin + (e.xmax - e.xmin) * u, e.ymin + (e.ymax - e.ymin) * v));
  }
}

void CParticles::Update(RParticleSystem& system) {
  std::vector<RParticle>& a = system.particles;
  // 1. Ageing, death and step particles. Only the particles there before this step age, so
  // a type that spawns itself makes one generation per step, never an endless chain.
  const size_t before = a.size();
  bool died = false;
  for (size_t i = 0; i < before; ++i) {
    RParticle& p = a[i];
    ++p.age;
    const RParticleType* t = Type(p.type);
    // The position is copied first because Create can grow the array and move p.
    const double x = p.x, y = p.y;
    // A particle with life 0 or 1 dies in its first step.
    if (p.age >= p.life) {
      p.alive = false;
      died = true;
      // Count runs twice here: a negative number first becomes 0 or 1 by chance, then Create
      // limits it to the free room. The new particles sit beyond `before`, so they do not age this
      // step but still move below.
      if (t && t->death_number != 0)
        Create(system, x, y, t->death_type, int64_t(Count(system, t->death_number)));
    } else if (t && t->step_number != 0) {
      Create(system, x, y, t->step_type, int64_t(Count(system, t->step_number)));
    }
  }
  if (died) RemoveDead(a);
  Move(system);
  if (!system.deflectors.empty()) Deflect(system);
  if (!system.changers.empty()) Change(system);
  if (!system.destroyers.empty()) Destroy(system);
  Looks(system);
  // 7. Streams.
  for (size_t k = 0; k < system.emitters.size(); ++k) {
    const REmitter e = system.emitters[k];
    if (e.exists && e.number != 0) Burst(system, e, e.type, e.number);
  }
}

void CParticles::Move(RParticleSystem& system) {
  bool attractors = false;
  for (const RAttractor& at : system.attractors) attractors |= at.exists;
  // The gravity vector of the type met last; particles of one type mostly follow each other.
  int gravity_type = -1;
  double gx = 0, gy = 0;
  for (RParticle& p : system.particles) {
    const RParticleType* tp = Type(p.type);
    const RParticleType& t = tp ? *tp : kNoType;
    // The gravity vector is recomputed when the type changes or is missing; a missing type uses
    // kNoType's zero gravity.
    if (p.type != gravity_type || !tp) {
      gravity_type = tp ? p.type : -1;
      gx = t.grav_amount * std::cos(t.grav_dir * kRad);
      gy = -t.grav_amount * std::sin(t.grav_dir * kRad);
    }
    p.xprevious = p.x;
    p.yprevious = p.y;
    const double before = p.speed;
    p.speed += t.speed_incr;
    if (p.speed < 0) p.speed = 0;
    if (t.dir_incr != 0) {
      settle_direction(p);
      p.direction += t.dir_incr;
    }
    p.angle += t.ang_incr;
    double vx = 0, vy = 0, ox = 0, oy = 0;
    bool vector = false;
    // Gravity or any live attractor moves the particle by a vector, which later steps keep.
    if (t.grav_amount != 0 || attractors) {
      vector = true;
      // A vector kept from a particle that was still cannot be scaled, so it is rebuilt from
      // direction instead.
      if (p.vector && before > 0) {
        // The kept vector, scaled to the new speed.
        const double k = p.speed / before;
        vx = p.vx * k;
        vy = p.vy * k;
      } else {
        settle_direction(p);
        vx = p.speed * std::cos(p.direction * kRad);
        vy = -p.speed * std::sin(p.direction * kRad);
      }
      vx += gx;
      vy += gy;
      for (const RAttractor& at : system.attractors) {
        if (!at.exists || at.dist <= 0 || at.force == 0) continue;
        const double dx = at.x - p.x, dy = at.y - p.y, d = std::sqrt(dx * dx + dy * dy);
        // Only attractors at a distance in (0, dist] act. Linear falloff with force 2, dist 100
        // and d 50 gives scale 0.02, a pull of 1 pixel.
        if (!(d > 0 && d <= at.dist)) continue;
        double scale = at.force / d;
        if (at.kind == 1)
          scale *= (at.dist - d) / at.dist;
        else if (at.kind == 2)
          scale *= ((at.dist - d) / at.dist) * ((at.dist - d) / at.dist);
        // An additive pull joins the velocity and carries into later steps; otherwise it only
        // shifts this step's position.
        if (at.additive) {
          vx += dx * scale;
          vy += dy * scale;
        } else {
          ox += dx * scale;
          oy += dy * scale;
        }
      }
      p.speed = std::sqrt(vx * vx + vy * vy);
      p.vx = vx;
      p.vy = vy;
      p.vector = true;
    }
    if (t.speed_wiggle == 0 && t.dir_wiggle == 0) {
      if (vector) {
        p.x += vx;
        p.y += vy;
      } else if (p.speed != 0) {
        settle_direction(p);
        p.x += p.speed * std::cos(p.direction * kRad);
        p.y -= p.speed * std::sin(p.direction * kRad);
      }
    } else {
      // Wiggling movement always uses direction, so the kept vector is dropped.
      settle_direction(p);
      // The seed puts each particle at its own phase: age 5 and seed 7 give (5 + 21) % 24 = 2, so
      // triangle gives -2/3.
      const double wd = triangle(double((int64_t(p.age) + 3 * int64_t(p.seed)) % 24), 24);
      const double ws = triangle(double((int64_t(p.age) + 4 * int64_t(p.seed)) % 20), 20);
      const double s = p.speed + ws * t.speed_wiggle, d = (p.direction + wd * t.dir_wiggle) * kRad;
      p.x += s * std::cos(d);
      p.y -= s * std::sin(d);
    }
    p.x += ox;
    p.y += oy;
  }
}

void CParticles::Deflect(RParticleSystem& system) {
  for (const RDeflector& f : system.deflectors) {
    if (!f.exists || !ProperBox(f.xmin, f.xmax, f.ymin, f.ymax)) continue;
    for (RParticle& p : system.particles) {
      // Deflectors always test the plain rectangle.
      if (!inside_region(p.x, p.y, f.xmin, f.xmax, f.ymin, f.ymax, 0)) continue;
      settle_direction(p);
      // A horizontal deflector mirrors x and the heading (30 becomes 150); the other mirrors y (30
      // becomes 330). The position is mirrored about the previous one.
      if (f.kind == 1) {
        p.direction = Wrap360(180 - p.direction);
        p.x = 2 * p.xprevious - p.x;
      } else {
        p.direction = Wrap360(360 - p.direction);
        p.y = 2 * p.yprevious - p.y;
      }
      p.speed = std::max(0.0, p.speed - f.friction);
    }
  }
}

void CParticles::Change(RParticleSystem& system) {
  for (size_t k = 0; k < system.changers.size(); ++k) {
    const RChanger c = system.changers[k];
    if (!c.exists || !ProperBox(c.xmin, c.xmax, c.ymin, c.ymax)) continue;
    const RParticleType* t2 = Type(c.parttype2);
    if (!t2) continue;
    for (RParticle& p : system.particles) {
      if (p.type != c.parttype1 ||
          !inside_region(p.x, p.y, c.xmin, c.xmax, c.ymin, c.ymax, c.shape))
        continue;
      // A fresh particle of the new type is made even when only part of it is copied, so every
      // change draws random numbers.
      const RParticle q = Make(*t2, c.parttype2, p.x, p.y);
      if (c.kind == 1) {
        p.color = q.color;
        p.alpha = q.alpha;
        p.size = q.size;
        p.image = q.image;
        p.angle = q.angle;
      } else if (c.kind == 2) {
        p.speed = q.speed;
        p.direction = q.direction;
        p.vector = false;
      } else {
        // A full change also resets age and life.
        p = q;
      }
      p.type = c.parttype2;
    }
  }
}

void CParticles::Destroy(RParticleSystem& system) {
  bool died = false;
  for (const RDestroyer& d : system.destroyers) {
    if (!d.exists || !ProperBox(d.xmin, d.xmax, d.ymin, d.ymax)) continue;
    for (RParticle& p : system.particles)
      if (p.alive && inside_region(p.x, p.y, d.xmin, d.xmax, d.ymin, d.ymax, d.shape)) {
        p.alive = false;
        died = true;
      }
  }
  if (died) RemoveDead(system.particles);
}

void CParticles::Looks(RParticleSystem& system) {
  for (RParticle& p : system.particles) {
    const RParticleType* tp = Type(p.type);
    if (!tp) continue;
    const RParticleType& t = *tp;
    p.size += t.size_incr;
    if (p.size < 0) p.size = 0;
    // A life under 1 counts as the end of life.
    const double f = p.life < 1 ? 1.0 : double(p.age) / p.life;
    const auto& c = t.color_params;
    if (t.color_mode == 1) {
      p.color = merge_color(int(c[0]), int(c[1]), f);
    } else if (t.color_mode == 2) {
      p.color = f < 0.5 ? merge_color(int(c[0]), int(c[1]), 2 * f)
                        : merge_color(int(c[1]), int(c[2]), 2 * f - 1);
    }
    // h runs 0..2: alpha1 to alpha2 over the first half, then alpha2 to alpha3; age 75 of 100
    // gives h 1.5, half alpha2 and half alpha3.
    const double h = p.life < 1 ? 1.0 : 2.0 * p.age / p.life;
    p.alpha = h >= 1 ? (2 - h) * t.alpha2 + (h - 1) * t.alpha3 : (1 - h) * t.alpha1 + h * t.alpha2;
  }
}

void CParticles::UpdateAll() {
  // Script systems step before the hidden ones, which matters for the shared random generator.
  for (RParticleSystem& s : systems)
    if (s.exists && s.auto_update) Update(s);
  for (RParticleSystem& s : hidden)
    if (s.exists && s.auto_update) Update(s);
}

void CParticles::Clear() {
  types.clear();
  reserved.clear();
  systems.clear();
  // The hidden systems return to their defaults, with exists false, so effects remake them on next
  // use.
  hidden = {};
}

}  // namespace bk
