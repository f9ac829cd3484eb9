// 4×4 matrices in the row-vector convention of the original device (v' = v × M), with the
// left-handed camera and projection builders the 2-D and 3-D drawing use.
#pragma once

#include "platform/Platform_Device.h"

namespace bk {

struct RVector3 {
  double x = 0, y = 0, z = 0;
};

RMatrix matrix_multiply(const RMatrix& a, const RMatrix& b);  // a first, then b
RMatrix matrix_translation(double x, double y, double z);
RMatrix matrix_scaling(double x, double y, double z);
RMatrix matrix_rotation_x(double radians);
RMatrix matrix_rotation_y(double radians);
RMatrix matrix_rotation_z(double radians);
RMatrix matrix_rotation_axis(const RVector3& axis, double radians);
RMatrix matrix_look_at_lh(const RVector3& eye, const RVector3& at, const RVector3& up);
RMatrix matrix_ortho_lh(double w, double h, double zn, double zf);
RMatrix matrix_perspective_lh(double w, double h, double zn, double zf);
RMatrix matrix_perspective_fov_lh(double fovy, double aspect, double zn, double zf);

// Applies M to the point (x, y, z, 1) and divides by w.
RVector3 matrix_transform_point(const RMatrix& m, const RVector3& p);

}  // namespace bk
