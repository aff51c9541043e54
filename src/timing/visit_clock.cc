#include "timing/visit_clock.h"

#include <cmath>
#include <string>

#include "core/door.h"
#include "core/numbers.h"
#include "core/time_of_day.h"
#include "terminal/output.h"

namespace door {
namespace {

constexpr float kWarningWindow = 180;

float minutesLeft(Door& door) {
  return std::floor((door.state.visitEnd - secondsOfDay(door)) / 60);
}

}  // namespace

void startVisitClock(Door& door) {
  DoorState& s = door.state;
  s.clockStartSeconds = -1;
  s.visitEnd = s.config.allowedMinutes * 60 + secondsOfDay(door);
  s.ansiOn = s.graphicsMode == 2 ? 1 : 0;
  s.warningArmed = 1;
  s.visitClockStarted = true;
  // From now on every line of output runs the time checks.
  door.events.afterOutput = onClockTick;
  // A caller whose terminal stops reading holds a write no longer than
  // this; the next time check then ends the visit.
  door.serial.setWriteDeadline(steadyMillisPast(door, s.visitEnd));
}

void onClockTick(Door& door) {
  checkTimeLimit(door);
  warnMinutesLeft(door);
}

void checkTimeLimit(Door& door) {
  if (!door.state.visitClockStarted) return;
  if (!(secondsOfDay(door) > door.state.visitEnd)) return;
  // The caller is not told: the line simply goes back to the BBS.
  door.console.localPrintLine(" User's Time Limit Has Ended!!");
  stopTimer(door);
  endDoor(door);
}

void warnMinutesLeft(Door& door) {
  DoorState& s = door.state;
  if (!s.visitClockStarted || s.warningArmed != 1) return;
  if (!(secondsOfDay(door) > s.visitEnd - kWarningWindow)) return;
  if (!(minutesLeft(door) < s.warnBelow)) return;
  // Disarmed first: the warning's own output runs these checks again.
  s.warningArmed = 0;
  s.outText = "** YOU HAVE" + numberText(minutesLeft(door)) + " MINUTES REMAINING!! **";
  if (s.localMode != 1) door.serial.serialWriteLine("\a");
  emitText(door);
  s.warnBelow = minutesLeft(door);
}

}  // namespace door
