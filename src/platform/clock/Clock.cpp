/*
 * Gives time in seconds from SDL's performance counter, or from its millisecond tick count when
 * the counter's frequency reads as zero.
 */
#include "platform/clock/Clock.h"

#include <SDL.h>

namespace floeplay::clock {

namespace {
PerformanceClock gSystemClock;
}

Clock& systemClock() {
  return gSystemClock;
}

double PerformanceClock::now() {
  if (!probed_) {
    probed_ = true;
    frequency_ = double(SDL_GetPerformanceFrequency());
  }
  if (frequency_ > 0) return double(SDL_GetPerformanceCounter()) / frequency_;
  return SDL_GetTicks() * 0.001;
}

}  // namespace floeplay::clock
