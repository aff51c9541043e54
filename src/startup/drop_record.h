#pragma once

#include <string>

namespace door {

struct Door;

// The rate a command tail's /C or /C= option locks; 0 for none. The tail
// holds no "--" option: readDoorOptions has taken them out.
float lockedRateOf(const std::string& commandTail);
// Sets lockedRate from the command tail.
void readRateOption(Door& door);
// Error 64 for a drop file name that is empty or holds control codes.
void checkDropFileName(const std::string& name);
// Reads the drop file into baudText, graphicsMode, sysopDisplay, callerName
// and callerNode; the minutes it leaves the caller, when fewer than
// KVRN.CFG's, become allowedMinutes.
void readDropRecord(Door& door);
// The rate text a lock leaves: the locked rate's text when there is a lock
// and the drop file gives a rate, else the drop file's text.
std::string rateAfterLock(float lockedRate, const std::string& baudText);
// Puts the locked rate in baudText when there is a lock and a rate.
void applyRateOverride(Door& door);

}  // namespace door
