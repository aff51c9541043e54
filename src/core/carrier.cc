#include "core/carrier.h"

#include <string>

#include "core/door.h"
#include "core/visit_log.h"

namespace door {

namespace {

const std::string& statusPortName(const DoorState& state) {
  // Asked after every line sent: the name is not copied.
  static const std::string kCom1 = "COM1";
  return state.statusPort == kCom1StatusPort ? kCom1 : state.config.portName;
}

}  // namespace

bool carrierPresent(Door& door) {
  return door.serial.carrierPresent(statusPortName(door.state));
}

void watchCarrier(Door& door) {
  const DoorState& s = door.state;
  if (s.localMode == 1) return;
  watchCarrier(door, s.carrierSureUntil != nullptr ? door.clock.steadyMillis() : 0);
}

void watchCarrier(Door& door, std::int64_t nowMillis) {
  DoorState& s = door.state;
  if (s.localMode == 1) return;
  // Looked at after every line sent: while the link vouches for the
  // carrier of the port, it is not asked.
  const std::string& port = statusPortName(s);
  if (s.carrierSureUntil != nullptr && &port == s.carrierSurePort &&
      nowMillis < *s.carrierSureUntil) {
    return;
  }
  if (door.serial.carrierPresent(port)) {
    s.carrierSureUntil = door.serial.carrierSureUntil(port);
    s.carrierSurePort = &port;
    return;
  }
  // The caller has hung up: nobody is left to say goodbye to or to wait for.
  noteVisitEnd(door, "hang-up");
  endDoor(door);
}

}  // namespace door
