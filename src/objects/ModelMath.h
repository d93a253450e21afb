// Rotation helpers of the skeletal animation: quaternions (x, y, z, w), Euler angles in radians, and the 3 x 4
// bone matrices (rotation in the first three columns, translation in the fourth; a point p maps to row i . (p, 1)).
#pragma once

namespace floeplay {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

struct BoneMatrix {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// Rotation about x, then y, then z (radians).
Quaternion eulerToQuaternion(float ax, float ay, float az);
// Interpolates from p (t = 0) to q (t = 1) along the shorter arc. Nearly opposite rotations take a fixed
// quarter-turn path instead.
Quaternion slerp(Quaternion p, Quaternion q, float t);
// The rotation as the first three columns of a bone matrix; the fourth column is set to 0.
BoneMatrix quaternionToMatrix(const Quaternion& q);
// parent . child, both 3 x 4 with an implied last row (0, 0, 0, 1).
BoneMatrix concatBones(const BoneMatrix& parent, const BoneMatrix& child);

}  // namespace floeplay
