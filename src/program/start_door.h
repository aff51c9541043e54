#pragma once

#include "core/variant_profile.h"
#include "platform/platform.h"

namespace door {

struct Door;

// Runs one whole visit on the given devices; returns the exit status, 0 on
// every way out.
int startDoor(const VariantProfile& profile, const Platform& platform);

// Everything before the main menu, up to and including the start of the
// visit clock: the profile's title, colours, the rate option, KVRN.CFG and
// MAIN.MNU, the drop record, the fixed texts and the local-mode decision.
// F8 and the error trap are armed by the caller.
void prepareVisit(Door& door);

}  // namespace door
