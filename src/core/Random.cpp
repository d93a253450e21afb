#include "core/Random.h"

namespace floeplay {

namespace {
uint32_t gRandomState = 1;  // the C library's state before any seed
}

void randomSeed(uint32_t seed) {
  gRandomState = seed;
}

uint32_t randomState() {
  return gRandomState;
}

int32_t randomNext() {
  gRandomState = gRandomState * 214013u + 2531011u;
  return static_cast<int32_t>((gRandomState >> 16) & 0x7FFFu);
}

int32_t randomRange(int32_t lo, int32_t hi) {
  const int64_t span = int64_t(hi) - lo;
  const int32_t r = randomNext();
  // A zero span would divide by zero; no caller asks for one, so it gives lo.
  if (span <= 0) return lo;
  return static_cast<int32_t>(lo + r % span);
}

}  // namespace floeplay
