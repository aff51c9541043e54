#include "core/events.h"

#include <algorithm>
#include <limits>

#include "core/door.h"
#include "core/visit_log.h"

namespace door {
namespace {

// The first moment either event may be due: until then a poll finds
// nothing to serve.
std::int64_t quietUntil(const EventState& events, Keyboard& keyboard) {
  std::int64_t until = std::numeric_limits<std::int64_t>::max();
  if (events.hotKeyArmed) {
    const std::int64_t* quiet = keyboard.hotKeyQuietUntil();
    if (events.hotKeyHeld || quiet == nullptr) return std::numeric_limits<std::int64_t>::min();
    until = *quiet;
  }
  if (events.timerOn && !events.timerRunning) until = std::min(until, events.nextTickMillis);
  return until;
}

bool servedHotKey(Door& door) {
  EventState& events = door.events;
  if (!events.hotKeyArmed) return false;
  if (!events.hotKeyHeld && !door.keyboard.takeHotKey()) return false;
  if (events.hotKeyRunning) {
    // The F8 handler (the goodbye) is still running: the press waits.
    events.hotKeyHeld = true;
    return false;
  }
  events.hotKeyHeld = false;
  events.hotKeyRunning = true;
  events.hotKeyHandler(door);
  events.hotKeyRunning = false;
  return true;
}

bool servedTick(Door& door, std::int64_t now) {
  EventState& events = door.events;
  if (!events.timerOn || events.timerRunning) return false;
  if (now < events.nextTickMillis) return false;
  // Ticks missed while the door could not serve them fall together into one.
  const std::int64_t period = events.timerPeriodSeconds * std::int64_t{1000};
  const std::int64_t behind = (now - events.nextTickMillis) / period;
  events.nextTickMillis += (behind + 1) * period;

  EventHandler handler = events.timerHandler;
  events.timerRunning = true;
  handler(door);
  events.timerRunning = false;
  return true;
}

}  // namespace

void armHotKey(EventState& events, EventHandler handler) {
  events.hotKeyHandler = handler;
  events.hotKeyArmed = true;
}

void pollEvents(Door& door) {
  if (door.events.eventsStopped) return;
  if (door.env.terminationRequested()) {
    door.visitLog.noteEnd(signalEndReason(door.env.endSignal()));
    endDoor(door);
  }
  // Asked before every line sent: one look at the clock tells first
  // whether anything may be due, the look after the last line if nothing
  // came between.
  EventState& events = door.events;
  const std::int64_t now =
      events.outputMillisFresh ? events.outputMillis : door.clock.steadyMillis();
  events.outputMillisFresh = false;
  if (now < quietUntil(door.events, door.keyboard)) return;
  if (servedHotKey(door)) return;
  servedTick(door, now);
}

std::string signalEndReason(std::string_view signal) {
  return signal == kHangUpSignal ? "hang-up" : "signal " + std::string(signal);
}

void armTimer(EventState& events, Clock& clock, int periodSeconds, EventHandler handler) {
  events.timerOn = true;
  events.timerPeriodSeconds = std::max(periodSeconds, 1);
  events.timerHandler = handler;
  events.timerRunning = false;
  events.nextTickMillis = clock.steadyMillis() + events.timerPeriodSeconds * 1000;
}

void stopTimer(EventState& events) {
  events.timerOn = false;
}

void pauseServingEvents(Door& door, int millis) {
  const std::int64_t end = door.clock.steadyMillis() + millis;
  for (;;) {
    pollEvents(door);
    int wait = -1;
    if (millis != kUntilEnded) {
      const std::int64_t left = end - door.clock.steadyMillis();
      if (left <= 0) return;
      wait = static_cast<int>(left);
    }
    waitForActivity(door.events, door.clock, door.console, wait);
  }
}

void endDoor(Door& door) {
  stopTimer(door.events);
  throw DoorEnded{};
}

void waitForActivity(EventState& events, Clock& clock, Console& console, int maxWaitMillis) {
  events.outputMillisFresh = false;
  int wait = maxWaitMillis;
  if (events.timerOn && !events.timerRunning) {
    const std::int64_t untilTick = events.nextTickMillis - clock.steadyMillis();
    if (untilTick <= 0) return;
    if (wait < 0 || untilTick < wait) wait = static_cast<int>(untilTick);
  }
  console.present();
  clock.waitForInput(wait);
}

}  // namespace door
