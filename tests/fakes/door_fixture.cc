#include "fakes/door_fixture.h"

#include <sstream>

#include "platform/errors.h"
#include "program/start_door.h"
#include "startup/profiles.h"
#include "terminal/leave_door.h"

namespace door::fakes {
namespace {

std::string numberItem(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The BBS's 128-byte caller record.
std::string dropRecord(const Visit& visit) {
  std::string record(128, ' ');
  record.replace(0, 2, visit.sysopDisplay ? "-1" : " 0");
  record[11] = visit.ansi ? 'Y' : 'N';
  record.replace(18, 5, " 2400");
  record.replace(84, 12, "Ada Lovelace");
  return record;
}

}  // namespace

void writeDoorFiles(FakeFiles& files, const Visit& visit) {
  files.contents["KVRN.CFG"] = "CALLER.DAT\r\nCOM2\r\nExample BBS\r\n" + visit.idleLimitText +
                               "\r\n" + numberItem(visit.allowedMinutes) + "\r\n";
  files.contents["MAIN.MNU"] =
      "1) Help\r\n2) Files\r\n3) Restore\r\n4) Leave\r\nChoice?\r\nFile name?\r\nVolume?\r\n";
  files.contents["CALLER.DAT"] = dropRecord(visit);
  files.contents["KVRN3.BAT"] = "";
}

DoorFixture::DoorFixture(Visit visit) : DoorFixture(visit, vorbeckProfile()) {}

DoorFixture::DoorFixture(Visit visit, const VariantProfile& profile)
    : door(profile, fake.devices()) {
  writeDoorFiles(fake.files, visit);
  // A local visit is one without carrier: the BBS's caller is not there.
  fake.serial.carrier = !visit.local;
  armHotKey(door, leaveDoor);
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
