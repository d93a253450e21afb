// Three-component vector of 32-bit floats: positions, directions, normals. Arithmetic is done in double
// precision and stored back as floats, so results do not depend on the compiler's float evaluation.
#pragma once

namespace floeplay {

// Lengths below this are treated as this length when normalising, so a zero vector stays zero.
constexpr double kNormalizeFloor = 0.0001;

struct Vec3 {
  float x = 0, y = 0, z = 0;

  Vec3& set(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
    return *this;
  }
  Vec3 plus(const Vec3& v) const;
  Vec3 minus(const Vec3& v) const;
  Vec3 scaled(double s) const;
  Vec3 negated() const { return {-x, -y, -z}; }
  void add(const Vec3& v) { *this = plus(v); }
  void subtract(const Vec3& v) { *this = minus(v); }
  void scale(double s) { *this = scaled(s); }
  float dot(const Vec3& v) const;
  Vec3 cross(const Vec3& v) const;
  float length() const;
  // In place; a length below kNormalizeFloor divides by the floor instead (so tiny vectors grow, zero stays zero).
  void normalize();
  void clear() { x = y = z = 0; }

  bool operator==(const Vec3&) const = default;
};

float distance(const Vec3& a, const Vec3& b);
float distanceSquared(const Vec3& a, const Vec3& b);
// Angle in radians between two directions (need not be unit length); 0..pi, never NaN for finite input.
float angleBetween(const Vec3& a, const Vec3& b);

}  // namespace floeplay
