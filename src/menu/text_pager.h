#pragma once

#include <string>

namespace door {

struct Door;

// Pages the text file to the caller, 23 lines at a time.
void showTextFile(Door& door, const std::string& file);

}  // namespace door
