#pragma once

#include <cstdint>

namespace door {

// The visit clock's own, changed only by its routines: the end of the
// visit and the warning, on the visit's seconds.
struct VisitClock {
  float visitEnd = 0;
  float warnBelow = 5;
  bool warningArmed = false;
  // False until startVisitClock has run: an F8 during start-up leaves the
  // door by its goodbye, not by a time limit that was never set.
  bool started = false;
  // The first moment a time check may act, on the steady clock, and the
  // seconds and the count's start it was worked out from.
  float firstSeconds = 0;
  int firstStartSeconds = -1;
  std::int64_t firstStartMillis = 0;
  std::int64_t firstSteadyMillis = 0;
};

}  // namespace door
