// Keeps frames to the display's refresh where the swap itself does not wait for the vertical blank (no vsync, or a
// system that accepts the swap interval and ignores it), so a screensaver never draws frames nobody sees.
//
// The window asks it after every swap how long to sleep: until the next refresh time, counted on from the last
// one. A swap that already returned at (or after) that time needs no sleep and sets the count afresh from now, so a
// working vsync is followed, never fought; a run of late frames starts the count over instead of catching up.
#pragma once

namespace floeplay::win {

class FramePacer {
 public:
  static constexpr double kDefaultRefresh = 60;  // Hz, where the display does not say
  explicit FramePacer(double refreshHz = kDefaultRefresh) { setRefresh(refreshHz); }

  void setRefresh(double hz);  // 0 or less: kDefaultRefresh
  double period() const { return period_; }
  // now: seconds (any steady clock) when the swap returned. Returns the seconds to sleep, 0 for none.
  double delayAfterSwap(double now);

 private:
  double period_ = 1 / kDefaultRefresh;
  double next_ = -1;  // when the next frame is due; < 0 before the first swap
};

}  // namespace floeplay::win
