// Lookup tables for the per-frame sine and arc cosine. One process-wide instance, built once at start-up
// (initApp) before any scene object is updated.
#pragma once

namespace floeplay {

constexpr int kSineSteps = 10000;             // table entries per full turn
constexpr int kSineEntries = kSineSteps + 1;  // the last entry is 0
constexpr int kAcosSteps = 100000;            // entries over -1..1
constexpr int kAcosEntries = kAcosSteps + 1;  // the last entry repeats the one before

class TrigTable {
 public:
  void build();
  // Sine of any finite angle in radians, to the table's step (2*pi / 10000), rounded down.
  float fastSin(float x) const;
  // Arc cosine in radians; x must already lie in -1..1 (callers clamp).
  float fastAcos(float x) const;

  const float* sineTable() const { return sine_; }
  const float* acosTable() const { return acos_; }

 private:
  float sine_[kSineEntries] = {};
  float acos_[kAcosEntries] = {};
};

// The process-wide tables.
TrigTable& trigTable();
inline float fastSin(float x) {
  return trigTable().fastSin(x);
}
inline float fastAcos(float x) {
  return trigTable().fastAcos(x);
}

}  // namespace floeplay
