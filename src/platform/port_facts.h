#pragma once

#include <string>

namespace door {

// What a port name leads to, as the operator needs to know it when the door
// cannot reach the caller there.
struct PortFacts {
  enum class Kind {
    none,            // COM0: no device at all
    missing,         // no such device
    unopenable,      // there, but it does not open (problem says why)
    notTerminal,     // opens, but is no terminal (a file, /dev/null)
    serialPort,      // a terminal with modem lines
    pseudoTerminal,  // a pseudo-terminal: carrier while its far end is open
    terminal,        // another terminal without modem lines (a virtual console)
  };

  std::string device;  // the path the name opens; empty for COM0
  Kind kind = Kind::none;
  bool ownTerminal = false;  // the door's own standard input or output
  bool carrier = false;
  std::string problem;  // the system's reason for missing and unopenable
};

}  // namespace door
