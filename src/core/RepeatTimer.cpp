/*
 * Counts a period down and reloads it while repeats last.
 */
#include "core/RepeatTimer.h"

#include <cmath>
#include <limits>

namespace floeplay {

void RepeatTimer::set(float newPeriod, float newRepeats) {
  period = newPeriod;
  remaining = newPeriod;
  // Truncation toward zero; counts an integer cannot hold saturate instead of being undefined.
  if (std::isnan(newRepeats))
    repeats = 0;
  else if (newRepeats >= 2147483647.0f)
    repeats = std::numeric_limits<int32_t>::max();
  else if (newRepeats <= -2147483648.0f)
    repeats = std::numeric_limits<int32_t>::min();
  else
    repeats = static_cast<int32_t>(newRepeats);
}

void RepeatTimer::tick(float dt) {
  remaining -= dt;
  if (remaining <= 0) {
    // Overshoot is dropped, so a long dt fires once at most. With period 2 and repeats 1, the
    // timer reloads at 2 s, then rests at 0 from 4 s.
    remaining = 0;
    if (repeats > 0 && repeats < kRepeatForeverThreshold) {
      remaining = period;
      repeats -= 1;
    }
    if (repeats > kRepeatForeverThreshold - 1) remaining = period;
  }
}

}  // namespace floeplay
