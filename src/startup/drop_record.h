#pragma once

namespace door {

struct Door;

// Sets lockedRate from the command tail's /C or /C= option (the tail holds
// no "--" option: readDoorOptions has taken them out).
void readRateOption(Door& door);
// Reads record 1 of the drop file into baudText, graphicsMode, sysopDisplay
// and callerName.
void readDropRecord(Door& door);
// Puts the locked rate in baudText when there is a lock and a rate.
void applyRateOverride(Door& door);

}  // namespace door
