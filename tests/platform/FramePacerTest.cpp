// The pacer's sleeps for given swap times (no clock is read).
#include "platform/window/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace floeplay::win {
namespace {

TEST(FramePacer, SleepsUntilEachRefreshOnlyWhenTheSwapReturnedEarly) {
  struct Step {
    double swapAt;  // seconds
    double wantSleep;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const double p = 0.02;  // 50 Hz
  const Case cases[] = {
      // Quick frames (4 ms of work): each waits out the rest of its refresh, and the pace does not drift.
      {"quick", {{0, 0}, {0.004, 0.016}, {0.024, 0.016}, {0.044, 0.016}, {0.064, 0.016}}},
      // A working vsync returns at the refresh: never slept, whatever small drift its clock has against ours.
      {"vsync", {{0, 0}, {0.0201, 0}, {0.0399, 0}, {0.0601, 0}, {0.0803, 0}}},
      // Frames longer than a refresh are never delayed further, nor caught up with afterwards.
      {"slow", {{0, 0}, {0.03, 0}, {0.06, 0}, {0.066, 0.014}, {0.084, 0.016}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer(1 / p);
    for (const Step& s : c.steps) EXPECT_NEAR(pacer.delayAfterSwap(s.swapAt), s.wantSleep, 1e-9) << s.swapAt;
  }
}

TEST(FramePacer, UnknownRefreshIsSixtyHertz) {
  EXPECT_DOUBLE_EQ(FramePacer(0).period(), 1 / FramePacer::kDefaultRefresh);
  EXPECT_DOUBLE_EQ(FramePacer(-5).period(), 1 / 60.0);
  EXPECT_DOUBLE_EQ(FramePacer(144).period(), 1 / 144.0);
}

}  // namespace
}  // namespace floeplay::win
