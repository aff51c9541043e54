#include "terminal/status_line.h"

#include <cstdio>
#include <string>

#include "core/door.h"

namespace door {
namespace {

// "hh:mm:ss".
std::string clockText(int secondsOfDay) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", secondsOfDay / 3600, secondsOfDay / 60 % 60,
                secondsOfDay % 60);
  return text;
}

}  // namespace

void drawStatusLine(Door& door) {
  const DoorState& s = door.state;
  Console& console = door.console;
  // PC attributes, not colour numbers: white on black.
  console.setColours(15, 0);
  const std::string statusTime = clockText(door.clock.secondsOfDay());
  console.moveToRow(25);
  console.print(s.caller.callerName);
  console.padTo(28);
  console.print(door.profile.title);
  console.padTo(70);
  console.printLine(statusTime);
  console.setColours(7, 0);
}

}  // namespace door
