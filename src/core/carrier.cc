#include "core/carrier.h"

#include <string>

#include "core/door.h"
#include "core/visit_log.h"

namespace door {

bool carrierPresent(Door& door) {
  return door.serial.carrierPresent(door.state.statusPort);
}

void watchCarrier(Door& door) {
  const DoorState& s = door.state;
  if (s.localMode) return;
  watchCarrier(door, s.carrierSureUntil != nullptr ? door.clock.steadyMillis() : 0);
}

void watchCarrier(Door& door, std::int64_t nowMillis) {
  DoorState& s = door.state;
  if (s.localMode) return;
  // Looked at after every line sent: while the link vouches for the
  // carrier of the port, it is not asked.
  const std::string& port = s.statusPort;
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
