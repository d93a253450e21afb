// The application's one timer. Every command reads the clock once; while the timer is stopped, every command
// but start and absoluteTime reads the stop time instead, so application time stands still and elapsed time is 0.
#pragma once

#include "platform/clock/Clock.h"

namespace floeplay {

class AppTimer {
 public:
  // The clock to read; null returns to the system clock. Set before the timer is started.
  void setClock(clock::Clock* c) { clock_ = c; }
  clock::Clock& clock() { return clock_ ? *clock_ : clock::systemClock(); }

  // All in seconds.
  double start();         // resumes (the first start sets the base time); returns 0
  double stop();          // returns 0
  double absoluteTime();  // the clock itself
  double appTime();       // since the (first) start, minus the stopped spans
  double elapsedTime();   // since the previous elapsedTime, start or stop
  bool stopped() const { return stopTime_ != 0; }
  void reset() { baseTime_ = stopTime_ = lastElapsedTime_ = 0; }

 private:
  double reading();  // the clock, or the stop time while stopped

  clock::Clock* clock_ = nullptr;
  double baseTime_ = 0, stopTime_ = 0, lastElapsedTime_ = 0;
};

AppTimer& appTimer();

}  // namespace floeplay
