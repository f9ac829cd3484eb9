#include "particles/Particle_Form.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace bk {

namespace {

constexpr double kPi = std::numbers::pi;

double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}
// 1 inside, 0 outside, with a soft edge one pixel wide at distance `edge`.
double Inside(double r, double edge) {
  return Clamp01(edge + 0.5 - r);
}

// Smooth value noise from a fixed lattice, so the cloudy shapes look the same every run.
double Lattice(int x, int y, uint32_t salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + salt * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise(double x, double y, uint32_t salt) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Lattice(ix, iy, salt), b = Lattice(ix + 1, iy, salt);
  const double c = Lattice(ix, iy + 1, salt), d = Lattice(ix + 1, iy + 1, salt);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}
double Turbulence(double x, double y, uint32_t salt) {
  return 0.5 * Noise(x / 8, y / 8, salt) + 0.3 * Noise(x / 4, y / 4, salt + 1) +
         0.2 * Noise(x / 2, y / 2, salt + 2);
}

// A star of `points` points: the outline's radius at angle a between `inner` and `outer`.
double StarRadius(double a, int points, double inner, double outer) {
  const double sector = 2 * kPi / points;
  double t = std::fmod(a - kPi / 2, sector);
  if (t < 0) t += sector;
  t = std::fabs(t / sector * 2 - 1);  // 1 at a point, 0 between two points
  return inner + (outer - inner) * t;
}

// Alpha 0..1 of shape `k` at the pixel (dx, dy) from the centre pixel (y down).
double ShapeAlpha(int k, double dx, double dy) {
  const double r = std::hypot(dx, dy), a = std::atan2(-dy, dx);
  switch (k) {
    case 0:
      return std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5 ? 1 : 0;  // pixel (32, 32)
    case 1:
      return Inside(r, 30);  // disk
    case 2:
      return std::fabs(dx) < 24 && std::fabs(dy) < 24 ? 1 : 0;  // square
    case 3:
      return std::fabs(dy) < 2 ? Clamp01((32 - std::fabs(dx)) / 6) : 0;  // line
    case 4:
      return Inside(r, StarRadius(a, 5, 12, 30));  // star
    case 5:
      return Clamp01(1.5 - std::fabs(r - 28.5));  // circle
    case 6:
      return std::exp(-(r - 22) * (r - 22) / 32) * Inside(r, 31);  // ring
    case 7:
      return r < 30 ? std::sqrt(Clamp01(1 - (r / 30) * (r / 30))) : Inside(r, 30) * 0.2;  // sphere
    case 8: {                                                                             // flare
      const double glow = std::exp(-r * r / 90),
                   rays = std::exp(-std::fabs(dx * dy) / 6) * Clamp01(1 - r / 32);
      return Clamp01(glow + 0.6 * rays);
    }
    case 9: {  // spark: four thin rays and a small core
      const double rays =
          std::exp(-std::min(std::fabs(dx), std::fabs(dy)) * 1.2) * Clamp01(1 - r / 31);
      return Clamp01(rays + std::exp(-r * r / 8));
    }
    case 10: {  // explosion: a ragged ball
      const double edge = 22 + 9 * Turbulence(dx + 32, dy + 32, 10);
      return Clamp01((edge - r) / 6) * (0.6 + 0.4 * Turbulence(dx + 32, dy + 32, 20));
    }
    case 11: {  // cloud: soft lumps
      const double t = Turbulence(dx + 32, dy + 32, 30);
      return Clamp01((1 - r / 31) * 1.6) * Clamp01(t * 1.4 - 0.1) * 0.9;
    }
    case 12: {  // smoke: a faint, blurred puff
      const double t = Turbulence(dx + 32, dy + 32, 40);
      return std::exp(-r * r / 300) * (0.5 + 0.5 * t) * Inside(r, 31);
    }
    case 13: {  // snow: a six-armed flake
      double best = 1e9;
      for (int arm = 0; arm < 6; ++arm) {
        const double c = std::cos(arm * kPi / 3), s = std::sin(arm * kPi / 3);
        const double along = dx * c + dy * s, across = -dx * s + dy * c;
        if (along >= 0 && along <= 28) best = std::min(best, std::fabs(across));
        // Side twigs at two thirds of each arm.
        const double bx = along - 18;
        if (bx >= 0 && bx <= 7) best = std::min(best, std::fabs(std::fabs(across) - bx));
      }
      return Clamp01(2 - best) * Inside(r, 30);
    }
    default:
      return 0;
  }
}

std::array<std::vector<uint8_t>, 14> MakeMasks() {
  std::array<std::vector<uint8_t>, 14> masks;
  for (int k = 0; k < 14; ++k) {
    std::vector<uint8_t>& m = masks[size_t(k)];
    m.resize(kShapeSize * kShapeSize);
    for (int y = 0; y < kShapeSize; ++y)
      for (int x = 0; x < kShapeSize; ++x) {
        const double v = ShapeAlpha(k, x - kShapeOrigin, y - kShapeOrigin);
        m[size_t(y * kShapeSize + x)] = uint8_t(std::lround(Clamp01(v) * 255));
      }
  }
  return masks;
}

}  // namespace

const std::array<std::vector<uint8_t>, 14>& particle_shape_masks() {
  static const std::array<std::vector<uint8_t>, 14> masks = MakeMasks();
  return masks;
}

}  // namespace bk
