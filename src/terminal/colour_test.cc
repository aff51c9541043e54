#include "terminal/colour.h"

#include <gtest/gtest.h>

#include "fakes/door_fixture.h"

namespace door {
namespace {

using fakes::DoorFixture;

void setCurrentColour(DoorFixture& f) {
  f.door.terminal.currentColour = setColour(f.door, f.door.terminal.currentColour);
}

// The first digit of the number picks the ANSI colour, so 12 and 25 look
// different on the two screens.
TEST(ColourTest, ColourNumbersTheDoorUses) {
  struct Case {
    float colour;
    int attribute;
    std::string sequence;
    float colourAfter;
  };
  const Case cases[] = {
      {0, 7, "\x1b[37;40m", 7},  {1, 4, "\x1b[31;40m", 1},   {3, 6, "\x1b[33;40m", 3},
      {4, 1, "\x1b[34;40m", 4},  {6, 3, "\x1b[36;40m", 6},   {7, 7, "\x1b[37;40m", 7},
      {9, 12, "\x1b[39;40m", 9}, {12, 9, "\x1b[31;40m", 12}, {25, 28, "\x1b[32;40m", 25},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.door.terminal.currentColour = Colour{c.colour};
    setCurrentColour(f);
    EXPECT_EQ(f.fake.console.foreground(), c.attribute) << "colour " << c.colour;
    EXPECT_EQ(f.fake.console.background(), 0);
    EXPECT_EQ(f.fake.link.sent, c.sequence) << "colour " << c.colour;
    EXPECT_EQ(f.door.terminal.currentColour.number, c.colourAfter);
  }
}

TEST(ColourTest, LocalModeSendsNothingButSetsTheLocalColour) {
  DoorFixture f({.local = true});
  f.door.terminal.currentColour = Colour{9};
  setCurrentColour(f);
  EXPECT_EQ(f.fake.link.sent, "");
  EXPECT_EQ(f.fake.console.foreground(), 12);
}

TEST(ColourTest, IndexOutsideTheTableIsHeldToItsEnds) {
  DoorFixture f({.local = true});
  for (const auto& [colour, attribute] :
       {std::pair{40.0f, 0}, {31.4f, 0}, {-3.0f, 0}, {25.4f, 28}, {8.6f, 12}}) {
    f.fake.console.setColours(5, 0);
    f.door.terminal.currentColour = Colour{colour};
    setCurrentColour(f);
    EXPECT_EQ(f.fake.console.foreground(), attribute) << "colour " << colour;
  }
}

}  // namespace
}  // namespace door
