#pragma once

namespace door {

struct Door;

// Seconds since the start of the day; past midnight the count goes on
// (86400 and up) for the rest of the visit.
float secondsOfDay(Door& door);

}  // namespace door
