#include "core/carrier.h"

#include <string>

#include "core/door.h"
#include "core/visit_log.h"

namespace door {

void watchCarrier(Door& door) {
  const DoorState& s = door.state;
  if (s.localMode) return;
  watchCarrier(door, door.clock.steadyMillis());
}

void watchCarrier(Door& door, std::int64_t nowMillis) {
  DoorState& s = door.state;
  if (s.localMode) return;
  if (door.link.carrierPresent(s.config.portName, nowMillis)) return;
  // The caller has hung up: nobody is left to say goodbye to or to wait for.
  door.visitLog.noteEnd("hang-up");
  endDoor(door);
}

}  // namespace door
