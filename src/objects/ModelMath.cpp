/*
 * Builds and combines bone rotations: Euler angles become quaternions, two quaternions are
 * blended, and a quaternion becomes a 3 x 4 matrix that can be chained onto its parent's. The
 * functions keep no state. Quaternions are taken to be of unit length and are not normalised here.
 */
#include "objects/ModelMath.h"

#include <cmath>

namespace floeplay {

Quaternion eulerToQuaternion(float ax, float ay, float az) {
  // The formula works on half angles: a quarter turn about z alone gives sy = cy = 0.7071 and the
  // result (0, 0, 0.7071, 0.7071).
  float sr = std::sin(ax * 0.5f), cr = std::cos(ax * 0.5f);
  float sp = std::sin(ay * 0.5f), cp = std::cos(ay * 0.5f);
  float sy = std::sin(az * 0.5f), cy = std::cos(az * 0.5f);
  return {sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy,
          cr * cp * cy + sr * sp * sy};
}

Quaternion slerp(Quaternion p, Quaternion q, float t) {
  float a = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    a += (p[i] - q[i]) * (p[i] - q[i]);
    b += (p[i] + q[i]) * (p[i] + q[i]);
  }
  // q and -q are the same rotation. a - b is -4 times the dot product, so a > b means q lies the
  // long way round.
  if (a > b) {
    for (int i = 0; i < 4; ++i) q[i] = -q[i];
  }
  float c = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
  Quaternion out;
  if (1.0f + c > 0.00000001f) {
    float sp, sq;
    // With c at 1, or rounded just above it, the division by sinom or acos itself would break
    // down, so linear weights are used.
    if (1.0f - c > 0.00000001f) {
      float omega = std::acos(c);
      float sinom = std::sin(omega);
      sp = std::sin((1.0f - t) * omega) / sinom;
      sq = std::sin(t * omega) / sinom;
    } else {
      sp = 1.0f - t;
      sq = t;
    }
    for (int i = 0; i < 4; ++i) out[i] = sp * p[i] + sq * q[i];
    return out;
  }
  // Opposite rotations: go a quarter turn each way through r, a rotation perpendicular to p.
  const float halfPi = 1.5707963267948966f;
  float r[3] = {-p.y, p.x, -p.w};
  float sp = std::sin((1.0f - t) * halfPi);
  float sq = std::sin(t * halfPi);
  for (int i = 0; i < 3; ++i) out[i] = sp * p[i] + sq * r[i];
  out.w = p.z;
  return out;
}

BoneMatrix quaternionToMatrix(const Quaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  BoneMatrix b;
  b.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
  b.m[0][1] = 2.0f * x * y - 2.0f * w * z;
  b.m[0][2] = 2.0f * x * z + 2.0f * w * y;
  b.m[1][0] = 2.0f * x * y + 2.0f * w * z;
  b.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
  b.m[1][2] = 2.0f * y * z - 2.0f * w * x;
  b.m[2][0] = 2.0f * x * z - 2.0f * w * y;
  b.m[2][1] = 2.0f * y * z + 2.0f * w * x;
  b.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
  b.m[0][3] = b.m[1][3] = b.m[2][3] = 0;
  return b;
}

BoneMatrix concatBones(const BoneMatrix& p, const BoneMatrix& c) {
  BoneMatrix out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      out.m[i][j] = p.m[i][0] * c.m[0][j] + p.m[i][1] * c.m[1][j] + p.m[i][2] * c.m[2][j];
    }
    // Column 3 so far holds only the child's translation turned by the parent.
    out.m[i][3] += p.m[i][3];
  }
  return out;
}

}  // namespace floeplay
