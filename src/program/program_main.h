#pragma once

#include "core/variant_profile.h"

namespace door {

// The whole program of one deliverable: --help and --version are answered
// on standard output without touching the terminal or the door directory;
// anything else runs one visit on the Linux devices. Returns the exit
// status.
int programMain(const VariantProfile& profile, int argc, char** argv);

}  // namespace door
