#include "terminal/leave_door.h"

#include "core/door.h"
#include "terminal/output.h"

namespace door {
namespace {

constexpr int kGoodbyeSeconds = 3;

// Run by the tick that ends the goodbye's wait.
void endStep(Door& door) {
  stopTimer(door.events);
  endDoor(door);
}

}  // namespace

void leaveDoor(Door& door) {
  printLine(door, door.profile.goodbyeText + door.state.config.bbsName, kWhite);
  // Takes the timer from the one-second tick: no time check runs from here.
  armTimer(door.events, door.clock, kGoodbyeSeconds, endStep);
  // The wait gives the goodbye time to reach the caller; only the tick (or a
  // new F8 when this did not start from one) ends it.
  pauseServingEvents(door, kUntilEnded);
  endDoor(door);  // not reached
}

}  // namespace door
