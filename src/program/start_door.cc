#include "program/start_door.h"

#include <new>

#include "core/door.h"
#include "core/visit_log.h"
#include "menu/main_menu.h"
#include "program/assembled_door.h"
#include "startup/config.h"
#include "startup/door_options.h"
#include "startup/drop_record.h"
#include "startup/error_trap.h"
#include "startup/serial_setup.h"
#include "terminal/leave_door.h"
#include "timing/visit_clock.h"

namespace door {
void prepareVisit(Door& door) {
  pollEvents(door);
  DoorState& s = door.state;
  s.options = readDoorOptions(door);
  door.visitLog.open();
  // The rate the command line locks, 0 for none, applied to the caller's.
  const float lockedRate = lockedRateOf(s.options.commandTail);
  pollEvents(door);
  s.config = readConfig(door.files);
  s.config.dropFilePath = dropFilePathOf(s.config, s.options);
  pollEvents(door);
  s.menu = readMenuText(door.files);
  pollEvents(door);
  s.caller = readCaller(door.files, s.config.dropFilePath);
  s.config.allowedMinutes = allowedMinutesFor(s.config.allowedMinutes, s.caller);
  s.caller.baudText = rateAfterLock(lockedRate, s.caller.baudText);
  pollEvents(door);
  const ModeDecision mode = decideLocalMode(door.link, door.state);
  s.localMode = mode.local;
  beginMode(door, mode);
  pollEvents(door);
  startVisitClock(door);
  door.visitLog.logStart();
}

namespace {

// The last step of every way out: the link closed with DTR up. A failure
// here can no longer be reported anywhere useful.
void closeLink(EventState& events, CallerLink& link, Console& console) {
  events.eventsStopped = true;
  try {
    link.close();
  } catch (...) {
  }
  try {
    console.present();
  } catch (...) {
  }
}

// F8 at the operator's keyboard.
void leaveByHotKey(Door& door) {
  door.visitLog.noteEnd("F8");
  leaveDoor(door);
}

}  // namespace

int startDoor(const VariantProfile& profile, const Platform& platform) {
  AssembledDoor assembled(profile, platform);
  Door& door = assembled.door;
  armHotKey(door.events, leaveByHotKey);
  try {
    try {
      prepareVisit(door);
      runMainMenu(door);
    } catch (const RuntimeError& error) {
      onRuntimeError(door, error);
    } catch (const std::bad_alloc&) {
      onRuntimeError(door, RuntimeError(kOutOfMemory));
    } catch (const std::exception&) {
      // A fault of the door's own (a bad argument to a library routine):
      // it still ends through the trap, with the terminal given back.
      onRuntimeError(door, RuntimeError(kIllegalFunctionCall));
    }
  } catch (const DoorEnded&) {
  } catch (...) {
    // The trap itself failed (its report could not be written): the link
    // is closed all the same.
  }
  door.visitLog.logEnd();
  closeLink(door.events, door.link, door.console);
  return 0;
}

}  // namespace door
