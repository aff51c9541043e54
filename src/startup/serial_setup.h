#pragma once

#include <cstdint>
#include <string>

namespace door {

struct Door;

void selectStatusPort(Door& door);
// The rate a rate text names for the serial open: its digits, blanks and
// zero bytes ignored; 0 when anything else is in it or no digit is.
std::uint32_t lineRate(const std::string& baudText);
// Local or remote mode; opens the serial link in remote mode.
void decideLocalMode(Door& door);

}  // namespace door
