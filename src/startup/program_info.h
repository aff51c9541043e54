#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/variant_profile.h"

namespace door {

// What --help prints: the usage, every option and the files of a door
// directory, on one 80 x 24 screen.
std::string helpText(const VariantProfile& profile);

// What --version prints.
std::string versionText(const VariantProfile& profile);

// The text the program prints in place of a visit when its arguments ask
// for --help or --version (--help first); nothing when they ask for a
// visit, or hold an option error, which the visit reports.
std::optional<std::string> informationAsked(const VariantProfile& profile,
                                            const std::vector<std::string>& arguments);

}  // namespace door
