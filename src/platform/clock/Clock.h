// Clocks the application timer reads. The system clock is the high-resolution performance counter (the
// millisecond tick count where a system has none); ManualClock is moved by its owner, so a capture or a test
// steps time exactly.
#pragma once

namespace floeplay::clock {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() = 0;  // seconds
};

class PerformanceClock : public Clock {
 public:
  double now() override;

 private:
  bool probed_ = false;   // the counter's availability is tested once, on first use
  double frequency_ = 0;  // counts per second; 0 when the counter is missing
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 0) : now_(start) {}
  double now() override { return now_; }
  void set(double seconds) { now_ = seconds; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

// The process-wide performance clock.
Clock& systemClock();

}  // namespace floeplay::clock
