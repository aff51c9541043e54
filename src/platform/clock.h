#pragma once

#include <cstdint>

namespace door {

// The time of day, a steady count for the periodic timer, and the one place
// where the door blocks.
class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day in seconds since midnight (0 to 86399): what the
  // operator reads, and where the visit's seconds start. It may jump
  // (daylight saving, the clock set right), so nothing is timed by it.
  virtual int secondsOfDay() = 0;
  // Milliseconds on a clock that never jumps: every limit and the periodic
  // timer count on it.
  virtual std::int64_t steadyMillis() = 0;
  // Blocks until a watched device may have input, a termination signal came,
  // or maxWaitMillis passed (-1: no limit). Never spins; may return early.
  virtual void waitForInput(int maxWaitMillis) = 0;
};

}  // namespace door
