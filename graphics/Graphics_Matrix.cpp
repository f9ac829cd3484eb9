/*
 * Builds 4×4 float matrices for row vectors, where a point is multiplied on the left and
 * translation sits in the last row. The builders fill rows through one helper that narrows doubles
 * to float. The camera and projection builders are left-handed, with depth mapped into 0..1.
 * matrix_transform_point applies a matrix with a perspective divide.
 */
#include "graphics/Graphics_Matrix.h"

#include <cmath>

namespace bk {

namespace {
RVector3 sub(const RVector3& a, const RVector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
RVector3 cross(const RVector3& a, const RVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const RVector3& a, const RVector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
RVector3 normal(const RVector3& a) {
  const double l = std::sqrt(dot(a, a));
  // A zero-length vector comes back unchanged rather than dividing by zero.
  return l > 0 ? RVector3{a.x / l, a.y / l, a.z / l} : a;
}
RMatrix rows(double a, double b, double c, double d, double e, double f, double g, double h,
             double i, double j, double k, double l, double m, double n, double o, double p) {
  return {{{float(a), float(b), float(c), float(d)},
           {float(e), float(f), float(g), float(h)},
           {float(i), float(j), float(k), float(l)},
           {float(m), float(n), float(o), float(p)}}};
}
}  // namespace

RMatrix matrix_multiply(const RMatrix& a, const RMatrix& b) {
  RMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      // Sums are kept in double and rounded to float once per element.
      for (int k = 0; k < 4; ++k) s += double(a.m[i][k]) * b.m[k][j];
      r.m[i][j] = float(s);
    }
  return r;
}

RMatrix matrix_translation(double x, double y, double z) {
  return rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

RMatrix matrix_scaling(double x, double y, double z) {
  return rows(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

RMatrix matrix_rotation_x(double r) {
  const double c = std::cos(r), s = std::sin(r);
  return rows(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

RMatrix matrix_rotation_y(double r) {
  const double c = std::cos(r), s = std::sin(r);
  return rows(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

RMatrix matrix_rotation_z(double r) {
  const double c = std::cos(r), s = std::sin(r);
  // With row vectors, (1, 0, 0) at r = π/2 becomes (0, 1, 0).
  return rows(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

RMatrix matrix_rotation_axis(const RVector3& axis, double r) {
  const RVector3 v = normal(axis);
  const double c = std::cos(r), s = std::sin(r), t = 1 - c;
  return rows(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,  //
              t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,  //
              t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,  //
              0, 0, 0, 1);
}

RMatrix matrix_look_at_lh(const RVector3& eye, const RVector3& at, const RVector3& up) {
  // z points from the eye toward the target, x is up × z, and y = z × x completes the frame. With
  // the eye at (0, 0, -10), target at the origin and up (0, 1, 0), the axes are the unit axes and
  // the last row is (0, 0, 10), so the origin lands at depth 10.
  const RVector3 z = normal(sub(at, eye));
  const RVector3 x = normal(cross(up, z));
  const RVector3 y = cross(z, x);
  return rows(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -dot(x, eye), -dot(y, eye),
              -dot(z, eye), 1);
}

RMatrix matrix_ortho_lh(double w, double h, double zn, double zf) {
  // Depth maps zn to 0 and zf to 1: with zn 1 and zf 101, z = 51 gives 51/100 - 1/100 = 0.5.
  return rows(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
}

RMatrix matrix_perspective_lh(double w, double h, double zn, double zf) {
  // The 1 in the third row's last column copies z into w, so the divide in matrix_transform_point
  // produces the perspective.
  return rows(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0,
              zn * zf / (zn - zf), 0);
}

RMatrix matrix_perspective_fov_lh(double fovy, double aspect, double zn, double zf) {
  // A vertical field of view of π/2 gives ys = 1; with aspect 4/3, xs = 0.75.
  const double ys = 1 / std::tan(fovy / 2), xs = ys / aspect;
  return rows(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
}

RVector3 matrix_transform_point(const RMatrix& m, const RVector3& p) {
  double out[4];
  for (int j = 0; j < 4; ++j)
    out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
  // A w of 0 is treated as 1, so the point is returned undivided instead of as infinities.
  const double w = out[3] != 0 ? out[3] : 1;
  return {out[0] / w, out[1] / w, out[2] / w};
}

}  // namespace bk
