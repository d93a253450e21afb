// The device matrix: 4x4 floats, row vectors (p' = p * M), translation in the fourth row, left-handed world.
// The helpers are the published left-handed constructions.
#pragma once

namespace floeplay {

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4 identity() { return {}; }
  bool operator==(const Matrix4&) const = default;
};

// a * b: apply a first, then b.
Matrix4 matrixMultiply(const Matrix4& a, const Matrix4& b);
Matrix4 matrixScaling(float sx, float sy, float sz);
Matrix4 matrixTranslation(float x, float y, float z);
// Left-handed look-at: eye, the point looked at, and the up direction (each x, y, z).
Matrix4 matrixLookAtLH(const float eye[3], const float at[3], const float up[3]);
// Left-handed perspective: vertical field of view (radians), aspect width / height, near and far planes;
// depth maps to 0..1.
Matrix4 matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
// General inverse; returns false (and leaves out untouched) when m is singular.
bool matrixInverse(const Matrix4& m, Matrix4* out, float* determinant = nullptr);

}  // namespace floeplay
