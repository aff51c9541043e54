#pragma once

#include <string>
#include <string_view>

#include "fakes/door_fixture.h"

namespace door::fakes {

// The door fixture in local mode with ANSI colour, so the local screen shows
// every colour, running the given profile with the menu text below.
struct MenuDoor : DoorFixture {
  explicit MenuDoor(const VariantProfile& running);

  void type(std::string_view keys) { fake.keyboard.type(keys); }
  const std::string& transcript() const { return fake.console.transcript; }
  std::string& file(const std::string& name) { return fake.files.contents[name]; }
};

// A profile with two head lines, the first without a colour of its own.
const VariantProfile& menuTestProfile();

// The lowest row of the text area (1 to 24) that starts with the text, or 0.
int rowStartingWith(const ScreenModel& screen, std::string_view text);
// The PC attribute of the first cell of that row, or -1 when there is none.
int attributeOfRow(const ScreenModel& screen, std::string_view text);
int occurrences(std::string_view text, std::string_view part);

}  // namespace door::fakes
