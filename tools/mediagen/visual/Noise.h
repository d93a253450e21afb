// Our own seeded random numbers and tileable gradient noise, so every run paints the same pixels.
#pragma once

#include <cstdint>

namespace floeplay::mediagen {

// xorshift64* generator.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) { next(); }
  uint64_t next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
  }
  float uniform() { return float(next() >> 40) / float(1u << 24); }  // 0..1
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
  int below(int n) { return int(next() % uint64_t(n)); }

 private:
  uint64_t s_;
};

// Gradient noise in about -1..1 that repeats every periodX × periodY lattice cells (and periodT in t).
float gradientNoise(float x, float y, int periodX, int periodY, uint32_t seed);
float gradientNoise3(float x, float y, float t, int periodX, int periodY, int periodT, uint32_t seed);
// Sum of octaves; x, y in 0..1 across the tile; base is the lattice count of the first octave.
float fbm(float x, float y, int base, int octaves, float gain, uint32_t seed);
// Like fbm with a time axis t in 0..1 that loops.
float fbmLoop(float x, float y, float t, int base, int baseT, int octaves, float gain, uint32_t seed);
// Non-tiling noise at a free scale (for pictures).
float fbmFree(float x, float y, int octaves, float gain, uint32_t seed);

}  // namespace floeplay::mediagen
