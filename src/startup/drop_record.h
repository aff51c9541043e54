#pragma once

namespace door {

struct Door;

// Sets lockedRate from the command tail's /C or /C= option (the tail holds
// no "--" option: readDoorOptions has taken them out).
void readRateOption(Door& door);
// Reads the drop file into baudText, graphicsMode, sysopDisplay, callerName
// and callerNode; the minutes it leaves the caller, when fewer than
// KVRN.CFG's, become allowedMinutes.
void readDropRecord(Door& door);
// Puts the locked rate in baudText when there is a lock and a rate.
void applyRateOverride(Door& door);

}  // namespace door
