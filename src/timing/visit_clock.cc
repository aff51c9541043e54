#include "timing/visit_clock.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/door.h"
#include "core/numbers.h"
#include "core/visit_log.h"
#include "terminal/colour.h"
#include "terminal/output.h"
#include "timing/visit_clock_state.h"

namespace door {
namespace {

constexpr float kWarningWindow = 180;

// The whole minutes left of the visit at the given seconds.
float minutesLeft(const VisitClock& c, float seconds) {
  return std::floor((c.visitEnd - seconds) / 60);
}

// Neither check acts before the visit's seconds pass the first moment that
// matters to it: the start of the warning window while the warning is
// armed, else the end of the visit. The checks run after every line sent,
// so one look at the steady clock tells first whether that moment has come.
// That moment on the steady clock is kept with what it was worked out from.
bool checksMayAct(VisitClock& c, const VisitSeconds& seconds, std::int64_t nowMillis) {
  if (!c.started) return false;
  const float first = c.warningArmed ? c.visitEnd - kWarningWindow : c.visitEnd;
  if (!seconds.started() || !std::isfinite(first)) return true;
  if (first != c.firstSeconds || seconds.startSeconds() != c.firstStartSeconds ||
      seconds.startMillis() != c.firstStartMillis) {
    c.firstSteadyMillis = seconds.steadyMillisPast(first);
    c.firstSeconds = first;
    c.firstStartSeconds = seconds.startSeconds();
    c.firstStartMillis = seconds.startMillis();
  }
  return nowMillis >= c.firstSteadyMillis;
}

}  // namespace

void startVisitClock(Door& door) {
  VisitClock& c = door.visitClock;
  door.visitSeconds.restart();
  c.visitEnd = door.state.config.allowedMinutes * 60 + door.visitSeconds.now(door.clock);
  useGraphics(door.terminal, door.state.caller.graphicsMode);
  c.warningArmed = true;
  c.started = true;
  // From now on every line of output runs the time checks.
  door.events.afterOutput = checkAfterOutput;
  // A caller whose terminal stops reading holds a write no longer than
  // this; the next time check then ends the visit.
  door.link.setWriteDeadline(door.visitSeconds.steadyMillisPast(c.visitEnd));
}

void onClockTick(Door& door) {
  checkAfterOutput(door, door.clock.steadyMillis());
}

void checkAfterOutput(Door& door, std::int64_t nowMillis) {
  if (!checksMayAct(door.visitClock, door.visitSeconds, nowMillis)) return;
  checkTimeLimit(door);
  warnMinutesLeft(door);
}

void checkTimeLimit(Door& door) {
  if (!door.visitClock.started) return;
  if (!(door.visitSeconds.now(door.clock) > door.visitClock.visitEnd)) return;
  // The caller is not told: the line simply goes back to the BBS.
  door.visitLog.noteEnd("time limit");
  door.console.printLine(" User's Time Limit Has Ended!!");
  stopTimer(door.events);
  endDoor(door);
}

void warnMinutesLeft(Door& door) {
  DoorState& s = door.state;
  VisitClock& c = door.visitClock;
  if (!c.started || !c.warningArmed) return;
  if (!(door.visitSeconds.now(door.clock) > c.visitEnd - kWarningWindow)) return;
  if (!(minutesLeft(c, door.visitSeconds.now(door.clock)) < c.warnBelow)) return;
  // Disarmed first: the warning's own output runs these checks again.
  c.warningArmed = false;
  const std::string warning = "** YOU HAVE" +
                              numberText(minutesLeft(c, door.visitSeconds.now(door.clock))) +
                              " MINUTES REMAINING!! **";
  if (!s.localMode) door.link.writeLine("\a");
  printNotice(door, warning);
  c.warnBelow = minutesLeft(c, door.visitSeconds.now(door.clock));
}

}  // namespace door
