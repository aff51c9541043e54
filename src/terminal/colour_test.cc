#include "terminal/colour.h"

#include <gtest/gtest.h>

#include "fakes/door_fixture.h"

namespace door {
namespace {

using fakes::DoorFixture;

void setCurrentColour(DoorFixture& f) {
  DoorState& s = f.door.state;
  setColour(f.door, s.currentColour, s.currentBackground, s.blinkOn, s.brightOn, s.localMode);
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
    f.door.state.currentColour = c.colour;
    setCurrentColour(f);
    EXPECT_EQ(f.fake.console.foreground(), c.attribute) << "colour " << c.colour;
    EXPECT_EQ(f.fake.console.background(), 0);
    EXPECT_EQ(f.fake.serial.sent, c.sequence) << "colour " << c.colour;
    EXPECT_EQ(f.door.state.currentColour, c.colourAfter);
  }
}

TEST(ColourTest, BlinkAndBrightAddToTheIndexAndAreCleared) {
  DoorFixture f;
  DoorState& s = f.door.state;
  s.currentColour = 3;
  s.blinkOn = 1;
  s.brightOn = 1;
  f.fake.console.localSetColours(7, 0);
  setCurrentColour(f);
  EXPECT_EQ(f.fake.serial.sent, "\x1b[33;40;5;1m");
  EXPECT_EQ(f.fake.console.foreground(), 0);  // colourMap[27]
  EXPECT_EQ(s.blinkOn, 0);
  EXPECT_EQ(s.brightOn, 0);
}

TEST(ColourTest, ColourEqualToItsBackgroundKeepsItsNumberOnBlack) {
  DoorFixture f;
  DoorState& s = f.door.state;
  s.currentColour = 4;
  s.currentBackground = 4;
  setCurrentColour(f);
  EXPECT_EQ(s.currentColour, 4);
  EXPECT_EQ(s.currentBackground, 0);
  EXPECT_EQ(f.fake.serial.sent, "\x1b[34;40m");
}

TEST(ColourTest, LocalModeSendsNothingButSetsTheLocalColour) {
  DoorFixture f({.local = true});
  DoorState& s = f.door.state;
  s.currentColour = 9;
  s.brightOn = 1;
  setCurrentColour(f);
  EXPECT_EQ(f.fake.serial.sent, "");
  EXPECT_EQ(f.fake.console.foreground(), 0);  // colourMap[17]
  EXPECT_EQ(s.brightOn, 0);
}

TEST(ColourTest, IndexOutsideTheTableIsHeldToItsEnds) {
  DoorFixture f({.local = true});
  DoorState& s = f.door.state;
  s.colourMap[0] = 2;
  s.colourMap[31] = 13;
  for (const auto& [colour, attribute] : {std::pair{40.0f, 13}, {31.4f, 13}, {-3.0f, 2}}) {
    s.currentColour = colour;
    setCurrentColour(f);
    EXPECT_EQ(f.fake.console.foreground(), attribute) << "colour " << colour;
  }
}

}  // namespace
}  // namespace door
