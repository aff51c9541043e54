#pragma once

#include "core/door_state.h"

namespace door {

struct Door;
struct TerminalState;

// A colour of the door's output, by its number. The operator's screen shows
// the PC attribute the number maps to; the caller's ANSI sequence takes the
// number's first digit (ESC [3n;40m). Up to 7 the two agree; from 8 they
// part (12: light blue on the operator's screen, red for the caller). The
// number is a float: one between or beyond the table's entries is held to
// the nearest of them (colour.cc).
struct Colour {
  float number = 0;
  bool operator==(const Colour&) const = default;
};
inline constexpr Colour kBlack{0};  // shown as white, or the text would vanish
inline constexpr Colour kRed{1};
inline constexpr Colour kBrown{3};
inline constexpr Colour kBlue{4};
inline constexpr Colour kCyan{6};
inline constexpr Colour kWhite{7};
inline constexpr Colour kLightBlue{12};         // the caller sees red
inline constexpr Colour kBlinkingLightRed{25};  // the caller sees green

// Sets the local colours and, in remote mode, sends the ANSI sequence for
// the colour on black. Returns the colour set: black becomes white.
Colour setColour(Door& door, Colour colour);
// From now on the caller gets colour sequences when the terminal is ANSI.
void useGraphics(TerminalState& terminal, Graphics graphics);

}  // namespace door
