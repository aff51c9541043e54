#include "terminal/colour.h"

#include <array>
#include <cmath>
#include <string>

#include "core/door.h"
#include "core/numbers.h"

namespace door {
namespace {

// The PC attribute for each colour number; the same table serves the
// background.
constexpr std::array<int, 32> kColourMap = {0, 4, 0, 6, 1, 5, 3, 7, 8, 12, 0, 14, 9, 0, 0, 15,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0, 0,  0, 0, 0, 0};

// A table index as the nearest whole number. Only 0 to 25 ever occur; an
// index outside the table is held to its nearest end rather than read past it.
int tableIndex(float value) {
  if (!(value > 0)) return 0;
  if (value >= 31) return 31;
  return static_cast<int>(std::nearbyint(value));
}

// The first digit of the number: its text is a sign position, then digits,
// so 12 gives '1' and 25 gives '2'.
char firstDigit(float value) {
  return numberText(value)[1];
}

std::string ansiSequence(float colour, float background, float blink, float bright) {
  std::string sequence = "\x1b[3";
  sequence += firstDigit(colour);
  sequence += ";4";
  sequence += firstDigit(background);
  if (blink == 1) sequence += ";5";
  if (bright == 1) sequence += ";1";
  sequence += 'm';
  return sequence;
}

}  // namespace

void fillColourMap(Door& door) {
  door.state.colourMap = kColourMap;
}

void setColour(Door& door, float& colour, float& background, float& blink, float& bright,
               float& local) {
  if (colour == background) {
    background = 0;
    if (colour == 0) colour = 7;
  }
  const float index = colour + (bright == 1 ? 8 : 0) + (blink == 1 ? 16 : 0);
  const auto& map = door.state.colourMap;
  door.console.localSetColours(map[tableIndex(index)], map[tableIndex(background)]);
  if (local != 1) door.serial.serialWrite(ansiSequence(colour, background, blink, bright));
  blink = 0;
  bright = 0;
}

}  // namespace door
