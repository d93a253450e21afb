/*
 * Hashes lattice corners and a seed into gradients and blends them into smooth noise. The fbm
 * functions sum octaves of it at doubling frequency and divide by the total weight, so gain alters
 * roughness without widening the range. Wrapping the corner indices before hashing makes the
 * result tile. No state is kept between calls.
 */
#include "visual/Noise.h"

#include <cmath>

namespace floeplay::mediagen {

namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t z, uint32_t seed) {
  uint32_t h = seed * 0x27D4EB2Du ^ x * 0x85EBCA6Bu ^ y * 0xC2B2AE35u ^ z * 0x165667B1u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

int wrap(int i, int n) {
  // The remainder keeps the sign of i, hence the second step: -1 with n = 8 gives -1, then 7. An n
  // of 0 turns wrapping off.
  return n > 0 ? ((i % n) + n) % n : i;
}

float fade(float t) {
  // The slope is zero at 0 and 1, so neighbouring cells join without a crease.
  return t * t * t * (t * (t * 6 - 15) + 10);
}

float grad2(uint32_t h, float dx, float dy) {
  float a = float(h & 0xFFFF) / 65536.0f * 6.2831853f;
  return std::cos(a) * dx + std::sin(a) * dy;
}

float grad3(uint32_t h, float dx, float dy, float dz) {
  static constexpr float dirs[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                        {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};
  const float* d = dirs[h % 12];
  return d[0] * dx + d[1] * dy + d[2] * dz;
}

}  // namespace

float gradientNoise(float x, float y, int px, int py, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float dx = x - fx, dy = y - fy;
  auto g = [&](int ox, int oy) {
    // Only the hash input is wrapped, not the offsets, so both sides of a tile edge share
    // gradients.
    return grad2(hash(uint32_t(wrap(ix + ox, px)), uint32_t(wrap(iy + oy, py)), 0, seed), dx - ox, dy - oy);
  };
  float u = fade(dx), v = fade(dy);
  float a = g(0, 0) + (g(1, 0) - g(0, 0)) * u;
  float b = g(0, 1) + (g(1, 1) - g(0, 1)) * u;
  // Unit gradients peak near 0.707 in two dimensions; 1.41 stretches that to about 1.
  return (a + (b - a) * v) * 1.41f;
}

float gradientNoise3(float x, float y, float t, int px, int py, int pt, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y), ft = std::floor(t);
  int ix = int(fx), iy = int(fy), it = int(ft);
  float dx = x - fx, dy = y - fy, dt = t - ft;
  auto g = [&](int ox, int oy, int ot) {
    return grad3(hash(uint32_t(wrap(ix + ox, px)), uint32_t(wrap(iy + oy, py)), uint32_t(wrap(it + ot, pt)), seed),
                 dx - ox, dy - oy, dt - ot);
  };
  float u = fade(dx), v = fade(dy), w = fade(dt);
  auto lerp = [](float a, float b, float s) { return a + (b - a) * s; };
  float z0 = lerp(lerp(g(0, 0, 0), g(1, 0, 0), u), lerp(g(0, 1, 0), g(1, 1, 0), u), v);
  float z1 = lerp(lerp(g(0, 0, 1), g(1, 0, 1), u), lerp(g(0, 1, 1), g(1, 1, 1), u), v);
  return lerp(z0, z1, w);
}

float fbm(float x, float y, int base, int octaves, float gain, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0;
  int period = base;
  for (int o = 0; o < octaves; ++o) {
    // Base 4 gives 4, 8, then 16 cells, and x = 1 lands on the same corner as x = 0.
    sum += amp * gradientNoise(x * period, y * period, period, period, seed + uint32_t(o) * 131u);
    norm += amp;
    amp *= gain;
    period *= 2;
  }
  return sum / norm;
}

float fbmLoop(float x, float y, float t, int base, int baseT, int octaves, float gain, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0;
  int period = base;
  for (int o = 0; o < octaves; ++o) {
    // Time keeps baseT cells in every octave, so t = 1 meets t = 0.
    sum += amp * gradientNoise3(x * period, y * period, t * baseT, period, period, baseT, seed + uint32_t(o) * 131u);
    norm += amp;
    amp *= gain;
    period *= 2;
  }
  return sum / norm;
}

float fbmFree(float x, float y, int octaves, float gain, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0, f = 1;
  for (int o = 0; o < octaves; ++o) {
    // Period 0 means no wrapping. The shifts keep the octaves' zeros from stacking at the origin.
    sum += amp * gradientNoise(x * f + o * 17.3f, y * f - o * 9.1f, 0, 0, seed + uint32_t(o) * 131u);
    norm += amp;
    amp *= gain;
    f *= 2;
  }
  return sum / norm;
}

}  // namespace floeplay::mediagen
