#include "fakes/door_fixture.h"

#include <sstream>

#include "fakes/door_files.h"
#include "platform/errors.h"
#include "program/start_door.h"
#include "startup/drop_file.h"
#include "startup/profiles.h"
#include "terminal/leave_door.h"

namespace door::fakes {
namespace {

std::string numberItem(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

void writeDoorFiles(FakeFiles& files, const Visit& visit) {
  files.contents["KVRN.CFG"] = configText(
      {.idleMinutes = visit.idleLimitText, .allowedMinutes = numberItem(visit.allowedMinutes)});
  files.contents["MAIN.MNU"] = menuText(
      {{"1) Help", "2) Files", "3) Restore", "4) Leave", "Choice?", "File name?", "Volume?"}});
  // A local visit is a local log-on: the BBS's caller is not there, and
  // the door need not say why it runs locally.
  files.contents["CALLER.DAT"] =
      dropRecord({.displayFlag = visit.sysopDisplay ? "-1" : " 0",
                  .ansi = visit.ansi,
                  .rate = visit.local ? std::string(kLocalRateText) : " 2400"});
  files.contents["KVRN3.BAT"] = "";
}

DoorFixture::DoorFixture(Visit visit) : DoorFixture(visit, vorbeckProfile()) {}

DoorFixture::DoorFixture(Visit visit, const VariantProfile& profile)
    : assembled(profile, fake.devices()), door(assembled.door) {
  writeDoorFiles(fake.files, visit);
  fake.link.carrier = !visit.local;
  armHotKey(door.events, leaveDoor);
  prepareVisit(door);
}

bool DoorFixture::ends(const std::function<void()>& action) {
  try {
    action();
  } catch (const DoorEnded&) {
    return true;
  }
  return false;
}

}  // namespace door::fakes
