#pragma once

#include <functional>
#include <string>

#include "platform/port_facts.h"

namespace door {

// Looks at the device a port name opens without taking it over: DTR stays
// as it is, and the brief open leaves HUPCL cleared as every open of the
// door does. isOwnTerminal tells the door's own terminal by its descriptor.
PortFacts linuxPortFacts(const std::string& portName,
                         const std::function<bool(int fd)>& isOwnTerminal);

// The last close of a tty with HUPCL set drops DTR and with it the caller;
// this clears HUPCL on the open tty.
void keepDtrOnClose(int fd);

// False once the far end of the tty has hung up: how a pseudo-terminal,
// which has no modem lines, shows its carrier. Never waits.
bool farEndOpen(int fd);

}  // namespace door
