#pragma once

#include <string>

namespace door {

// The name as the directory it names holds it (the current one when the
// name has no path): the name itself when it exists, else the entry that
// matches it ignoring ASCII case, else the name unchanged.
std::string findIgnoringCase(const std::string& name);

}  // namespace door
