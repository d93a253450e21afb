/*
 * Builds rotations and applies them to points as row vectors, so the translation sits in row 4.
 */
#include "core/Matrix4d.h"

#include <cmath>

namespace floeplay {

void Matrix4d::zero() {
  *this = Matrix4d{};
}

Matrix4d Matrix4d::rotationAboutAxis(Vec3 axis, double angle) {
  // A zero axis stays zero, leaving cos(angle) on the diagonal: a scaling, not a rotation.
  axis.normalize();
  const double x = axis.x, y = axis.y, z = axis.z;
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Matrix4d r;
  // About +z by 90 degrees, (1, 2) is -1, so (1, 0, 0) goes to (0, -1, 0).
  r(1, 1) = c + t * x * x;
  r(1, 2) = t * x * y - z * s;
  r(1, 3) = t * x * z + y * s;
  r(2, 1) = t * x * y + z * s;
  r(2, 2) = c + t * y * y;
  r(2, 3) = t * y * z - x * s;
  r(3, 1) = t * x * z - y * s;
  r(3, 2) = t * y * z + x * s;
  r(3, 3) = c + t * z * z;
  r(4, 4) = 1;
  return r;
}

Vec3 Matrix4d::transformPoint(const Vec3& p) const {
  const Matrix4d& a = *this;
  return {float(p.x * a(1, 1) + p.y * a(2, 1) + p.z * a(3, 1) + a(4, 1)),
          float(p.x * a(1, 2) + p.y * a(2, 2) + p.z * a(3, 2) + a(4, 2)),
          float(p.x * a(1, 3) + p.y * a(2, 3) + p.z * a(3, 3) + a(4, 3))};
}

}  // namespace floeplay
