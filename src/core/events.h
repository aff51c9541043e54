#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

namespace door {

struct Door;
using EventHandler = void (*)(Door&);
// Given the steady clock read once as the output went out.
using OutputCheck = void (*)(Door&, std::int64_t nowMillis);

// The visit is over. Thrown by endDoor once the routine ending the door has
// done its part; only startDoor catches it, after which every device is
// closed and the program exits with status 0.
struct DoorEnded {};

// The two asynchronous events, F8 and the periodic timer, and the error
// trap's flag. Events are served only by pollEvents, one per call.
struct EventState {
  bool hotKeyArmed = false;
  EventHandler hotKeyHandler = nullptr;
  bool hotKeyRunning = false;  // the F8 handler runs
  bool hotKeyHeld = false;     // an F8 press waits for its handler to end

  bool timerOn = false;
  int timerPeriodSeconds = 0;
  EventHandler timerHandler = nullptr;
  std::int64_t nextTickMillis = 0;
  bool timerRunning = false;  // the handler of the current arming runs

  // No event is served any more: the visit is ending (the error trap, an
  // option error, the link being closed).
  bool eventsStopped = false;

  // The steady clock as the last line of output went out, taken by the
  // first poll after it (the next line's, while a text streams) instead of
  // a look of its own; a wait ends it.
  std::int64_t outputMillis = 0;
  bool outputMillisFresh = false;

  // Run after every line of output; the visit clock sets it to its time
  // checks once it has started.
  OutputCheck afterOutput = nullptr;
};

// Arms F8: from now on a press runs the handler at the next poll.
void armHotKey(EventState& events, EventHandler handler);
// Serves at most one pending event, running its handler to its end. A
// signal that asks the door to end ends the visit first.
void pollEvents(Door& door);
// How the visit log names the end a signal (ProgramEnv::endSignal) asked
// for: "hang-up" for SIGHUP, "signal SIGTERM" and the like for the others.
std::string signalEndReason(std::string_view signal);
// Switches the periodic timer on with a new period and handler; the first
// tick falls one period from now.
void armTimer(EventState& events, Clock& clock, int periodSeconds, EventHandler handler);
void stopTimer(EventState& events);
// Blocks until input may be waiting, the next tick is due, or
// maxWaitMillis passed (-1: no limit of its own).
void waitForActivity(EventState& events, Clock& clock, Console& console, int maxWaitMillis);
// Serves events as they come for millis, or with kUntilEnded until one of
// their handlers ends the visit.
inline constexpr int kUntilEnded = -1;
void pauseServingEvents(Door& door, int millis);

// Ends the visit: the timer stops, and start-up closes the link (DTR stays
// up) as the visit unwinds.
[[noreturn]] void endDoor(Door& door);

}  // namespace door
