#pragma once

#include <functional>
#include <string>

#include "core/door.h"
#include "core/variant_profile.h"
#include "fakes/fake_platform.h"
#include "program/assembled_door.h"

namespace door::fakes {

// How the visit the fixture sets up looks from the drop record and the line.
struct Visit {
  bool local = false;         // no carrier: nothing goes to the serial link
  bool ansi = true;           // graphics flag "Y"
  bool sysopDisplay = false;  // the display flag: the operator watches the conversation
  float allowedMinutes = 30;
  std::string idleLimitText = "5";
};

// The door directory of a visit: KVRN.CFG (the drop file CALLER.DAT, COM2,
// "Example BBS" and the visit's limits), MAIN.MNU with menu lines that are
// easy to find, and the drop record of Ada Lovelace at 2400 bit/s.
void writeDoorFiles(FakeFiles& files, const Visit& visit);

// A door in the state start-up leaves it in just before the main menu: the
// real preparation run on the fake files of the visit, with F8 armed, the
// link open in remote mode and the visit clock started at the fake clock's
// 10:00:00. The profile is the Vorbeck program's unless one is given.
class DoorFixture {
 public:
  explicit DoorFixture(Visit visit = {});
  DoorFixture(Visit visit, const VariantProfile& profile);

  // Runs the action; true when the visit ended inside it.
  bool ends(const std::function<void()>& action);

  FakePlatform fake;
  AssembledDoor assembled;
  Door& door;
};

}  // namespace door::fakes
