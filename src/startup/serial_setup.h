#pragma once

namespace door {

struct Door;

void selectStatusPort(Door& door);
// Local or remote mode; opens the serial link in remote mode.
void decideLocalMode(Door& door);

}  // namespace door
