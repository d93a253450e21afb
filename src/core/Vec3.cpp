/*
 * Vector arithmetic that widens to double and rounds once per stored result; the normalising and
 * angle functions build on length and dot.
 */
#include "core/Vec3.h"

#include <cmath>

namespace floeplay {

Vec3 Vec3::plus(const Vec3& v) const {
  return {float(double(x) + v.x), float(double(y) + v.y), float(double(z) + v.z)};
}

Vec3 Vec3::minus(const Vec3& v) const {
  return {float(double(x) - v.x), float(double(y) - v.y), float(double(z) - v.z)};
}

Vec3 Vec3::scaled(double s) const {
  return {float(x * s), float(y * s), float(z * s)};
}

float Vec3::dot(const Vec3& v) const {
  return float(double(x) * v.x + double(y) * v.y + double(z) * v.z);
}

Vec3 Vec3::cross(const Vec3& v) const {
  return {float(double(y) * v.z - double(z) * v.y), float(double(z) * v.x - double(x) * v.z),
          float(double(x) * v.y - double(y) * v.x)};
}

float Vec3::length() const {
  return float(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

void Vec3::normalize() {
  double len = length();
  // A length of 0.00005 is divided by 0.0001 and comes out as 0.5, so the result is not always a
  // unit vector.
  if (len < kNormalizeFloor) len = kNormalizeFloor;
  x = float(x / len);
  y = float(y / len);
  z = float(z / len);
}

float distance(const Vec3& a, const Vec3& b) {
  return a.minus(b).length();
}

float distanceSquared(const Vec3& a, const Vec3& b) {
  // The differences stay in double here, while distance() rounds them to float first, so its
  // square can differ slightly.
  double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return float(dx * dx + dy * dy + dz * dz);
}

float angleBetween(const Vec3& a, const Vec3& b) {
  Vec3 na = a, nb = b;
  na.normalize();
  nb.normalize();
  double d = na.dot(nb);
  // Rounding can push the dot product just past 1, where acos gives NaN. A zero vector gives 0,
  // hence pi/2.
  if (d < -1) d = -1;
  if (d > 1) d = 1;
  return float(std::acos(d));
}

}  // namespace floeplay
