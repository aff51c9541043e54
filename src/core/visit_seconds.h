#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace door {

// The visit's seconds: the time of day (in seconds) when they were first
// read, then on by elapsed time on the steady clock, so that no step of the
// system clock (daylight saving, the clock set right) moves a limit; past
// midnight the count goes on (86400 and up). The line editor's idle limit
// and the visit clock both count on them.
class VisitSeconds {
 public:
  // The seconds now; the first read after a restart takes the time of day.
  float now(Clock& clock);
  // The next read starts the count afresh.
  void restart() { startSeconds_ = -1; }
  bool started() const { return startSeconds_ >= 0; }
  // The steady time (Clock::steadyMillis) at which the count first passes
  // the given seconds; the count must have started.
  std::int64_t steadyMillisPast(float seconds) const;
  // What the count started from, to tell a restart.
  int startSeconds() const { return startSeconds_; }
  std::int64_t startMillis() const { return startMillis_; }

 private:
  int startSeconds_ = -1;  // -1 until the first read
  std::int64_t startMillis_ = 0;
};

}  // namespace door
