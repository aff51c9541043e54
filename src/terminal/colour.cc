#include "terminal/colour.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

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

// ESC "[3" colour ";4" background, then ";5" for blink and ";1" for bright,
// then "m". Built in place: it goes before every line sent.
class AnsiSequence {
 public:
  constexpr AnsiSequence() = default;
  AnsiSequence(float colour, float background, float blink, float bright) {
    add("\x1b[3");
    add(firstDigit(colour));
    add(";4");
    add(firstDigit(background));
    if (blink == 1) add(";5");
    if (bright == 1) add(";1");
    add('m');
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

// What the colour values last given make: the table indexes of the
// operator's colours and the sequence for the caller. Nearly every line
// goes out in the colour of the line before it, so the values are compared
// rather than worked out again.
struct ColourChoice {
  float colour = -1;
  float background = -1;
  float blink = -1;
  float bright = -1;
  int foregroundIndex = 0;
  int backgroundIndex = 0;
  AnsiSequence sequence;

  const ColourChoice& of(float colour, float background, float blink, float bright) {
    if (colour != this->colour || background != this->background || blink != this->blink ||
        bright != this->bright) {
      const float index = colour + (bright == 1 ? 8 : 0) + (blink == 1 ? 16 : 0);
      foregroundIndex = tableIndex(index);
      backgroundIndex = tableIndex(background);
      sequence = AnsiSequence(colour, background, blink, bright);
      this->colour = colour;
      this->background = background;
      this->blink = blink;
      this->bright = bright;
    }
    return *this;
  }
};

ColourChoice lastChoice;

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
  const ColourChoice& choice = lastChoice.of(colour, background, blink, bright);
  const auto& map = door.state.colourMap;
  door.console.localSetColours(map[choice.foregroundIndex], map[choice.backgroundIndex]);
  if (local != 1) door.serial.serialWrite(choice.sequence.text());
  blink = 0;
  bright = 0;
}

}  // namespace door
