#include "timing/visit_clock.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/door.h"
#include "core/numbers.h"
#include "core/time_of_day.h"
#include "core/visit_log.h"
#include "terminal/output.h"

namespace door {
namespace {

constexpr float kWarningWindow = 180;

float minutesLeft(Door& door) {
  return std::floor((door.state.visitEnd - secondsOfDay(door)) / 60);
}

// Neither check acts before the visit's seconds pass the first moment that
// matters to it: the start of the warning window while the warning is
// armed, else the end of the visit. The checks run after every line sent,
// so one look at the steady clock tells first whether that moment has come.
// That moment on the steady clock is kept with what it was worked out from.
struct FirstMoment {
  float seconds = 0;
  int clockStartSeconds = -1;
  std::int64_t clockStartMillis = 0;
  std::int64_t steadyMillis = 0;
};
FirstMoment firstMoment;

bool checksMayAct(Door& door, std::int64_t nowMillis) {
  const DoorState& s = door.state;
  if (!s.visitClockStarted) return false;
  const float first = s.warningArmed == 1 ? s.visitEnd - kWarningWindow : s.visitEnd;
  if (s.clockStartSeconds < 0 || !std::isfinite(first)) return true;
  FirstMoment& known = firstMoment;
  if (first != known.seconds || s.clockStartSeconds != known.clockStartSeconds ||
      s.clockStartMillis != known.clockStartMillis) {
    known = {first, s.clockStartSeconds, s.clockStartMillis, steadyMillisPast(door, first)};
  }
  return nowMillis >= known.steadyMillis;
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
  door.events.afterOutput = checkAfterOutput;
  // A caller whose terminal stops reading holds a write no longer than
  // this; the next time check then ends the visit.
  door.serial.setWriteDeadline(steadyMillisPast(door, s.visitEnd));
}

void onClockTick(Door& door) {
  checkAfterOutput(door, door.clock.steadyMillis());
}

void checkAfterOutput(Door& door, std::int64_t nowMillis) {
  if (!checksMayAct(door, nowMillis)) return;
  checkTimeLimit(door);
  warnMinutesLeft(door);
}

void checkTimeLimit(Door& door) {
  if (!door.state.visitClockStarted) return;
  if (!(secondsOfDay(door) > door.state.visitEnd)) return;
  // The caller is not told: the line simply goes back to the BBS.
  noteVisitEnd(door, "time limit");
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
