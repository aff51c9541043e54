#pragma once

namespace door {

struct Door;

// Starts the visit's seconds afresh from the time of day, sets the end of
// the visit and hands output its time checks (onClockTick after every line).
void startVisitClock(Door& door);
// The one-second tick: checkTimeLimit, then warnMinutesLeft.
void onClockTick(Door& door);
// Ends the door when the caller's time is over.
void checkTimeLimit(Door& door);
// The one warning in the last three minutes.
void warnMinutesLeft(Door& door);

}  // namespace door
