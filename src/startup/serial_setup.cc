#include "startup/serial_setup.h"

#include <algorithm>
#include <optional>

#include "core/carrier.h"
#include "core/door.h"
#include "core/numbers.h"
#include "startup/port_report.h"

namespace door {
namespace {

// Long enough for the operator to read the notice.
constexpr int kLocalNoticeMillis = 1000;

// The rate the link is opened with. On the door's own terminal a rate text
// that is no number (a connection type, a missing record) asks for none:
// the line keeps the speed the BBS gave it.
std::optional<std::uint32_t> rateToSet(const DoorState& state, bool ownTerminal) {
  if (ownTerminal && numericValue(state.caller.baudText) < 1) return std::nullopt;
  return lineRate(state.caller.baudText);
}

}  // namespace

std::uint32_t lineRate(const std::string& baudText) {
  // Past the largest rate a port takes the exact value no longer matters.
  constexpr std::uint32_t kBeyondEveryRate = 10'000'000;
  std::uint32_t value = 0;
  bool anyDigit = false;
  for (const char c : baudText) {
    if (c == ' ' || c == '\0') continue;
    if (c < '0' || c > '9') return 0;
    anyDigit = true;
    value =
        std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), kBeyondEveryRate);
  }
  return anyDigit ? value : 0;
}

std::string selectStatusPort(const DoorConfig& config) {
  return config.portName;
}

LocalModeCauses localModeCauses(bool ownTerminal, bool carrier, float rate,
                                const std::string& portName) {
  // A person is on the door's own terminal, whatever the drop file says.
  return {.noCarrier = !ownTerminal && !carrier,
          .noRate = !ownTerminal && rate < 1,
          .com0 = portName == "COM0"};
}

bool decideLocalMode(Door& door) {
  DoorState& state = door.state;
  state.localMode = false;
  const bool ownTerminal = door.serial.isDoorsOwnTerminal(state.config.portName);
  const LocalModeCauses causes =
      localModeCauses(ownTerminal, ownTerminal || carrierPresent(door),
                      numericValue(state.caller.baudText), state.config.portName);
  if (causes.noCarrier) {
    state.localMode = true;
    if (reportUnusablePort(door)) {
      // No caller can be on such a port: the keys are the operator's.
      door.keyboard.startReading();
      pauseServingEvents(door, kLocalNoticeMillis);
    }
  }
  if (causes.noRate) state.localMode = true;
  if (causes.com0) {
    door.keyboard.startReading();
    door.console.localPrintLine(" Local Mode");
    // Already local while the notice stands, so that F8 in the pause says
    // goodbye on the local screen only.
    state.localMode = true;
    pauseServingEvents(door, kLocalNoticeMillis);
  }
  if (!state.localMode) {
    door.serial.serialClose();
    door.serial.serialOpen(
        {state.config.portName, rateToSet(state, ownTerminal), state.options.utf8});
  }
  door.keyboard.startReading();
  return state.localMode;
}

}  // namespace door
