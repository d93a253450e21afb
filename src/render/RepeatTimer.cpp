/*
 * Counts a period down in tick and restarts it while repeats remain, both as loaded by set.
 */
#include "render/RepeatTimer.h"

namespace floeplay {

void RepeatTimer::set(float newPeriod, float newRepeats) {
  period = newPeriod;
  remaining = newPeriod;
  // Truncation toward zero; out-of-range counts saturate instead of being undefined.
  if (newRepeats >= 2147483647.0f)
    repeats = 2147483647;
  else if (newRepeats <= -2147483648.0f || newRepeats != newRepeats)
    repeats = newRepeats != newRepeats ? 0 : -2147483647 - 1;
  else
    repeats = static_cast<int32_t>(newRepeats);
}

void RepeatTimer::tick(float dt) {
  remaining -= dt;
  // Time past zero is dropped, not carried into the next period. With no repeats left, remaining
  // rests at 0.
  if (remaining <= 0) {
    remaining = 0;
    if (repeats > 0 && repeats < kRepeatForeverThreshold) {
      remaining = period;
      repeats -= 1;
    }
    if (repeats > kRepeatForeverThreshold - 1) remaining = period;
  }
}

}  // namespace floeplay
