// The program's one random generator: the C library's linear congruential recurrence, written out here so
// that a seed replays the same scene on every system.
#pragma once

#include <cstdint>

namespace floeplay {

constexpr int32_t kRandomMax = 32767;

// Seeds the generator (the calendar time in seconds in the screensaver; a fixed seed under capture).
void randomSeed(uint32_t seed);
// Next value in 0..kRandomMax: state = state * 214013 + 2531011 (mod 2^32), returns bits 16..30.
int32_t randomNext();
// lo + randomNext() mod (hi - lo): lo included, hi excluded; a span wider than 32768 reaches only lo..lo+32767.
// An empty or reversed range (which no caller passes) returns lo.
int32_t randomRange(int32_t lo, int32_t hi);

// The generator's raw state, for tools that save and restore it.
uint32_t randomState();

}  // namespace floeplay
