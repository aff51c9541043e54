#pragma once

#include <cstdint>
#include <string>

#include "core/door_state.h"

namespace door {

struct Door;

// The port whose carrier the door watches: the one KVRN.CFG names.
std::string selectStatusPort(const DoorConfig& config);
// The rate a rate text names for the serial open: its digits, blanks and
// zero bytes ignored; 0 when anything else is in it or no digit is.
std::uint32_t lineRate(const std::string& baudText);
// What sends a visit to local mode: no carrier or no rate on a port that
// is not the door's own terminal, or the port COM0. Start-up and the
// directory check decide by it alike.
struct LocalModeCauses {
  bool noCarrier = false;
  bool noRate = false;
  bool com0 = false;

  bool any() const { return noCarrier || noRate || com0; }
};
LocalModeCauses localModeCauses(bool ownTerminal, bool carrier, float rate,
                                const std::string& portName);
// Local or remote mode: true for local, which the visit's later steps find
// in the state; opens the caller's link in remote mode.
bool decideLocalMode(Door& door);

}  // namespace door
