#pragma once

#include "core/door_state.h"

namespace door {

struct Door;

// Sets the local colours and, in remote mode, sends the ANSI sequence for
// the colour on black. Returns the colour set: 0, black on black, becomes 7.
float setColour(Door& door, float colour);
// From now on the caller gets colour sequences when the terminal is ANSI.
void useGraphics(Door& door, Graphics graphics);

}  // namespace door
