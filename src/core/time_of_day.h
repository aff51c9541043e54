#pragma once

namespace door {

struct Door;

// The visit's seconds: the time of day (in seconds) when the door first
// read it, then on by elapsed time on the steady clock, so that no step of
// the system clock (daylight saving, the clock set right) moves a limit;
// past midnight the count goes on (86400 and up).
float secondsOfDay(Door& door);

}  // namespace door
