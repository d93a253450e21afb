// Countdown timer that can fire a number of times or for ever.
//
// Owners see a firing as remaining == period right after tick (a freshly set timer also looks like that) and an
// expired finite timer as remaining == 0.
#pragma once

#include <cstdint>

namespace floeplay {

// repeats at or above this repeat for ever; callers pass kRepeatForever.
constexpr int32_t kRepeatForeverThreshold = 9999;
constexpr float kRepeatForever = 10000;

struct RepeatTimer {
  float remaining = 0;  // seconds
  float period = 0;     // seconds
  int32_t repeats = 0;

  // remaining = period; repeats truncated toward zero.
  void set(float newPeriod, float newRepeats);
  void tick(float dt);
  void clear() { *this = RepeatTimer{}; }
  // True in the frame the timer has just fired (or was just set).
  bool fired() const { return remaining == period; }
};

}  // namespace floeplay
