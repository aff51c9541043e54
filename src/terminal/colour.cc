#include "terminal/colour.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "core/door.h"
#include "core/numbers.h"
#include "terminal/terminal_state.h"

namespace door {
namespace {

// The PC attribute for each colour number.
constexpr std::array<int, 32> kColourMap = {0, 4, 0, 6, 1, 5, 3, 7, 8, 12, 0, 14, 9, 0, 0, 15,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0, 0,  0, 0, 0, 0};
// The PC attribute of the background, black.
constexpr int kBlackBackground = 0;

// A table index as the nearest whole number. Only 0 to 25 ever occur; an
// index outside the table is held to its nearest end rather than read past it.
int tableIndex(float value) {
  if (!(value > 0)) return 0;
  if (value >= 31) return 31;
  // Colour numbers are whole: they need no rounding.
  const int whole = static_cast<int>(value);
  if (static_cast<float>(whole) == value) return whole;
  return static_cast<int>(std::nearbyint(value));
}

// The first digit of the number: its text is a sign position, then digits,
// so 12 gives '1' and 25 gives '2'. The colours of this program are single
// digits, read without making the text.
char firstDigit(float value) {
  if (value >= 0 && value <= 9 && static_cast<float>(static_cast<int>(value)) == value) {
    return static_cast<char>('0' + static_cast<int>(value));
  }
  return numberText(value)[1];
}

// ESC "[3" colour ";40m": the colour on black. Built in place: it goes
// before every line sent.
class AnsiSequence {
 public:
  constexpr AnsiSequence() = default;
  explicit AnsiSequence(float colour) {
    add("\x1b[3");
    add(firstDigit(colour));
    add(";40m");
  }
  std::string_view text() const { return {bytes_, length_}; }

 private:
  void add(char c) { bytes_[length_++] = c; }
  void add(std::string_view text) {
    for (char c : text) add(c);
  }

  char bytes_[16]{};
  std::size_t length_ = 0;
};

}  // namespace

Colour setColour(Door& door, Colour colour) {
  // Black on black would hide the text: it shows in white.
  if (colour == kBlack) colour = kWhite;
  TerminalState& t = door.terminal;
  if (colour != t.shownColour) {
    t.shownAttribute = kColourMap[tableIndex(colour.number)];
    t.shownSequence = AnsiSequence(colour.number).text();
    t.shownColour = colour;
  }
  door.console.setColours(t.shownAttribute, kBlackBackground);
  if (!door.state.localMode) door.link.write(t.shownSequence);
  return colour;
}

void useGraphics(TerminalState& terminal, Graphics graphics) {
  terminal.ansiOn = graphics == Graphics::ansi;
}

}  // namespace door
