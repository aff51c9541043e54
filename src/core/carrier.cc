#include "core/carrier.h"

#include <string>

#include "core/door.h"
#include "core/visit_log.h"

namespace door {

bool carrierPresent(Door& door) {
  // Asked after every line sent: the name is not copied.
  static const std::string kCom1 = "COM1";
  const DoorState& state = door.state;
  return door.serial.carrierPresent(state.statusPort == kCom1StatusPort ? kCom1
                                                                        : state.config.portName);
}

void watchCarrier(Door& door) {
  if (door.state.localMode == 1) return;
  if (carrierPresent(door)) return;
  // The caller has hung up: nobody is left to say goodbye to or to wait for.
  noteVisitEnd(door, "hang-up");
  endDoor(door);
}

}  // namespace door
