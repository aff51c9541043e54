#pragma once

#include <string>

#include "platform/port_facts.h"

namespace door {

// The port as the operator wrote it, with the device it opens when that
// is another name: "COM1 (/dev/ttyS0)".
std::string portLabel(const std::string& portName, const PortFacts& facts);
// Why no caller can be on the port ("does not exist", "is not a
// terminal", ...), or empty when it is a terminal.
std::string portProblem(const PortFacts& facts);

}  // namespace door
