#pragma once

#include <string>
#include <vector>

namespace door {

// The name as the directory it names holds it (the current one when the
// name has no path): the name itself when it exists, else the entry that
// matches it ignoring ASCII case, else the name unchanged.
std::string findIgnoringCase(const std::string& name);
// Every entry of that directory that matches the name ignoring ASCII case,
// with the directory part as given, in byte order.
std::vector<std::string> namesIgnoringCase(const std::string& name);

}  // namespace door
