#pragma once

#include <cstdint>

namespace door {

struct Door;

// The visit's seconds: the time of day (in seconds) when the door first
// read it, then on by elapsed time on the steady clock, so that no step of
// the system clock (daylight saving, the clock set right) moves a limit;
// past midnight the count goes on (86400 and up).
float visitSeconds(Door& door);
// The steady time (Clock::steadyMillis) at which visitSeconds first passes
// the given seconds; the visit's seconds must have started.
std::int64_t steadyMillisPast(const Door& door, float seconds);

}  // namespace door
