#pragma once

#include <cstdint>
#include <string>

#include "core/door_state.h"
#include "platform/caller_link.h"

namespace door {

struct Door;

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
// The visit's mode as the port and the caller's rate decide it, asked of
// the link without opening it: local (true) or remote, and why.
struct ModeDecision {
  bool local = false;
  bool ownTerminal = false;
  LocalModeCauses causes;
};
ModeDecision decideLocalMode(CallerLink& link, const DoorState& state);
// The decided mode begins, start-up having stored it (so that F8 in a
// pause here says goodbye on the local screen only): an unasked-for local
// mode is told why, COM0 gets its notice, each with a pause to read it, and
// in remote mode the caller's link is opened.
void beginMode(Door& door, const ModeDecision& mode);

}  // namespace door
