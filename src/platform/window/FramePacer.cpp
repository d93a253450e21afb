#include "platform/window/FramePacer.h"

namespace floeplay::win {

namespace {
// A swap that returns this close (a tenth of a frame) to its due time is taken as on time.
constexpr double kOnTimeFraction = 0.1;
}  // namespace

void FramePacer::setRefresh(double hz) {
  period_ = 1 / (hz > 0 ? hz : kDefaultRefresh);
  next_ = -1;
}

double FramePacer::delayAfterSwap(double now) {
  if (next_ < 0 || now >= next_ - kOnTimeFraction * period_) {
    // First frame, on time (a vsync that waited), or late: the next frame is due a period from now.
    next_ = now + period_;
    return 0;
  }
  double wait = next_ - now;
  next_ += period_;
  return wait;
}

}  // namespace floeplay::win
