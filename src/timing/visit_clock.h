#pragma once

#include <cstdint>

namespace door {

struct Door;

// Starts the visit's seconds afresh from the time of day, sets the end of
// the visit and hands output its time checks (checkAfterOutput after every line).
void startVisitClock(Door& door);
// The one-second tick: checkTimeLimit, then warnMinutesLeft.
void onClockTick(Door& door);
// The same after a line of output, the steady clock read as it went out.
void checkAfterOutput(Door& door, std::int64_t nowMillis);
// Ends the door when the caller's time is over.
void checkTimeLimit(Door& door);
// The one warning in the last three minutes.
void warnMinutesLeft(Door& door);

}  // namespace door
