// Double-precision 4x4 matrix used to turn motion-frame bases and mesh vertices. Rows and columns are numbered
// 1..4 through operator(); a fresh matrix is all zeros.
#pragma once

#include "core/Vec3.h"

namespace floeplay {

struct Matrix4d {
  double m[4][4] = {};

  double& operator()(int row, int col) { return m[row - 1][col - 1]; }  // 1-based
  double operator()(int row, int col) const { return m[row - 1][col - 1]; }

  void zero();
  // Rotation about axis (normalised here) by angle radians. With transformPoint, a positive angle about +z takes
  // (1, 0, 0) to (cos, -sin, 0): the opposite sense to the device's own axis rotation. Motion frames rely on it.
  static Matrix4d rotationAboutAxis(Vec3 axis, double angle);
  // p * M with the translation row; the fourth column is ignored.
  Vec3 transformPoint(const Vec3& p) const;
};

}  // namespace floeplay
