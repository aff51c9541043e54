#pragma once

#include <functional>
#include <string>

#include "core/door.h"
#include "fakes/fake_platform.h"
#include "platform/errors.h"
#include "startup/start_door.h"
#include "terminal/colour.h"
#include "terminal/leave_door.h"
#include "timing/visit_clock.h"

namespace door::fakes {

// How the visit the fixture sets up looks from the drop record and the line.
struct Visit {
  bool local = false;      // no caller: nothing goes to the serial link
  bool ansi = true;        // graphics flag "Y"
  float sysopDisplay = 0;  // -1 mirrors the conversation locally
  float allowedMinutes = 30;
  std::string idleLimitText = "5";
};

// A door in the state start-up leaves it in just before the main menu: the
// fixed texts and colour table set, the link open in remote mode, the visit
// clock started at the fake clock's 10:00:00 and F8 armed. The texts are the
// Vorbeck program's.
class DoorFixture {
 public:
  explicit DoorFixture(Visit visit = {}) : door(profile, fake.devices()) {
    DoorState& s = door.state;
    armHotKey(door, leaveDoor);
    s.title = profile.title;
    fillColourMap(door);
    s.config.dropFilePath = "DOOR.SYS";
    s.config.portName = "COM2";
    s.config.bbsName = "Example BBS";
    s.config.idleLimitText = visit.idleLimitText;
    s.config.allowedMinutes = visit.allowedMinutes;
    s.statusPort = 766;
    s.baudText = " 2400";
    s.graphicsMode = visit.ansi ? 2 : 1;
    s.sysopDisplay = visit.sysopDisplay;
    s.callerName = "Ada Lovelace             ";
    setFixedTexts(s);
    s.localMode = visit.local ? 1 : 0;
    if (!visit.local) fake.serial.serialOpen({s.config.portName, 2400});
    startVisitClock(door);
  }

  // Runs the action; true when the visit ended inside it.
  bool ends(const std::function<void()>& action) {
    try {
      action();
    } catch (const DoorEnded&) {
      return true;
    }
    return false;
  }

  FakePlatform fake;
  VariantProfile profile{"Vorbeck",
                         "         Vorbeck Returning you to the ",
                         "                      Exit Vorbeck (Y/N)? ",
                         true,
                         {}};
  Door door;
};

}  // namespace door::fakes
