#include "terminal/status_line.h"

#include "core/door.h"

namespace door {

void drawStatusLine(Door& door) {
  DoorState& s = door.state;
  Console& console = door.console;
  // PC attributes, not colour numbers: white on black.
  console.localSetColours(15, 0);
  const std::string statusTime = door.clock.clockText();
  console.localCursorRow(25);
  console.localPrint(s.caller.callerName);
  console.localPadTo(28);
  console.localPrint(s.title);
  console.localPadTo(70);
  console.localPrintLine(statusTime);
  console.localSetColours(7, 0);
}

}  // namespace door
