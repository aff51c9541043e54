#include "startup/serial_setup.h"

#include "core/carrier.h"
#include "core/door.h"
#include "core/numbers.h"

namespace door {
namespace {

// Long enough for the operator to read the notice.
constexpr int kLocalNoticeMillis = 1000;

void pauseServingEvents(Door& door, int millis) {
  const std::int64_t end = door.clock.steadyMillis() + millis;
  for (;;) {
    pollEvents(door);
    const std::int64_t left = end - door.clock.steadyMillis();
    if (left <= 0) return;
    waitForActivity(door, static_cast<int>(left));
  }
}

}  // namespace

void selectStatusPort(Door& door) {
  door.state.statusPort = door.state.config.portName == "COM1" ? kCom1StatusPort : kOtherStatusPort;
}

void decideLocalMode(Door& door) {
  DoorState& state = door.state;
  state.localMode = 0;
  if (!carrierPresent(door)) state.localMode = 1;
  if (numericValue(state.baudText) < 1) state.localMode = 1;
  if (state.config.portName == "COM0") {
    door.keyboard.startReading();
    door.console.localPrintLine(" Local Mode");
    // Already local while the notice stands, so that F8 in the pause says
    // goodbye on the local screen only.
    state.localMode = 1;
    pauseServingEvents(door, kLocalNoticeMillis);
  }
  if (state.localMode != 1) {
    door.serial.serialClose();
    door.serial.serialOpen(state.config.portName + ":" + state.baudText + state.commSettings);
  }
  door.keyboard.startReading();
}

}  // namespace door
