// Small signal-building blocks for the synthesized sound effects: a seeded generator, filters, envelopes.
// Everything is deterministic: the same seed gives the same samples on every machine.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace floeplay::mediagen {

constexpr double kPi = 3.14159265358979323846;

// xorshift64*: our own generator, so the effects never depend on the C library or the clock.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double noise() { return uniform() * 2.0 - 1.0; }                                             // [-1, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// Transposed direct form II biquad (RBJ cookbook coefficients); frequency may change per sample.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass, Peak };
  void set(Kind kind, double freq, double q, double rate, double gainDb = 0.0) {
    const double f = std::fmin(freq, rate * 0.45);
    const double w = 2.0 * kPi * f / rate;
    const double cw = std::cos(w), sw = std::sin(w);
    const double alpha = sw / (2.0 * q);
    double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (kind) {
      case Kind::LowPass:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
      case Kind::HighPass:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
      case Kind::BandPass:  // constant 0 dB peak gain
        b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
      case Kind::Peak: {
        const double a = std::pow(10.0, gainDb / 40.0);
        b0 = 1 + alpha * a, b1 = -2 * cw, b2 = 1 - alpha * a, a0 = 1 + alpha / a, a1 = -2 * cw, a2 = 1 - alpha / a;
        break;
      }
    }
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
  }
  double process(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// One-pole low-pass smoother.
class OnePole {
 public:
  void set(double freq, double rate) { k_ = 1.0 - std::exp(-2.0 * kPi * freq / rate); }
  double process(double x) { return y_ += k_ * (x - y_); }

 private:
  double k_ = 1, y_ = 0;
};

// Attack then exponential decay; t and times in seconds.
inline double attackDecay(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Smooth raised-cosine bump from t0 to t1 (0 outside).
inline double bump(double t, double t0, double t1) {
  if (t <= t0 || t >= t1) return 0;
  return 0.5 - 0.5 * std::cos(2.0 * kPi * (t - t0) / (t1 - t0));
}

inline double lerp(double a, double b, double x) {
  return a + (b - a) * x;
}
inline double clamp01(double x) {
  return x < 0 ? 0 : (x > 1 ? 1 : x);
}

// A mono buffer with its rate.
struct Sound {
  int rate = 44100;
  std::vector<double> samples;
  double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

}  // namespace floeplay::mediagen
