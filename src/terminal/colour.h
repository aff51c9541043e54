#pragma once

namespace door {

struct Door;

// Fills colourMap with its fixed PC attributes.
void fillColourMap(Door& door);
// Sets the local colours and, in remote mode, sends the ANSI sequence.
// Colour 0 on background 0 becomes 7; blink and bright are cleared.
void setColour(Door& door, float& colour, float& background, float& blink, float& bright,
               float& local);

}  // namespace door
