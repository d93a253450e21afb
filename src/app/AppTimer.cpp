/*
 * Keeps application time that can be paused, by moving a base time forward over the stopped span.
 */
#include "app/AppTimer.h"

namespace floeplay {

namespace {
AppTimer gAppTimer;
}

AppTimer& appTimer() {
  return gAppTimer;
}

double AppTimer::reading() {
  return stopTime_ != 0 ? stopTime_ : clock().now();
}

double AppTimer::start() {
  const double now = clock().now();
  // From zero, the first start makes the base now. Stopped at 10 and resumed at 15, the base moves
  // by 5.
  baseTime_ += now - stopTime_;
  stopTime_ = 0;
  lastElapsedTime_ = now;
  return 0;
}

double AppTimer::stop() {
  const double now = reading();
  stopTime_ = now;
  lastElapsedTime_ = now;
  return 0;
}

double AppTimer::absoluteTime() {
  return clock().now();
}

double AppTimer::appTime() {
  return reading() - baseTime_;
}

double AppTimer::elapsedTime() {
  const double now = reading();
  const double e = now - lastElapsedTime_;
  lastElapsedTime_ = now;
  return e;
}

}  // namespace floeplay
