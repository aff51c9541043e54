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
  console.localSetColours(15, 0);
  const std::string statusTime = clockText(door.clock.secondsOfDay());
  console.localCursorRow(25);
  console.localPrint(s.caller.callerName);
  console.localPadTo(28);
  console.localPrint(door.profile.title);
  console.localPadTo(70);
  console.localPrintLine(statusTime);
  console.localSetColours(7, 0);
}

}  // namespace door
