#pragma once

#include <string>

#include "core/door_state.h"
#include "platform/files.h"

namespace door {

// The rate a command tail's /C or /C= option locks; 0 for none. The tail
// holds no "--" option: readDoorOptions has taken them out.
float lockedRateOf(const std::string& commandTail);
// Error 64 for a drop file name that is empty or holds control codes.
void checkDropFileName(const std::string& name);
// The caller as the drop file KVRN.CFG (or --drop-file) names gives him,
// after checkDropFileName.
CallerFacts readCaller(Files& files, const std::string& dropFilePath);
// The minutes the visit is allowed: the BBS's own limit for the caller can
// only shorten KVRN.CFG's (to 0 when it leaves none).
float allowedMinutesFor(float configured, const CallerFacts& caller);
// The rate text a lock leaves: the locked rate's text when there is a lock
// and the drop file gives a rate, else the drop file's text.
std::string rateAfterLock(float lockedRate, const std::string& baudText);

}  // namespace door
