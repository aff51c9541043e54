#include "startup/port_report.h"

namespace door {

std::string portLabel(const std::string& portName, const PortFacts& facts) {
  if (facts.device.empty() || facts.device == portName) return portName;
  return portName + " (" + facts.device + ")";
}

std::string portProblem(const PortFacts& facts) {
  switch (facts.kind) {
    case PortFacts::Kind::missing:
      return "does not exist";
    case PortFacts::Kind::unopenable:
      return "cannot be opened (" + facts.problem + ")";
    case PortFacts::Kind::notTerminal:
      return "is not a terminal";
    default:
      return "";
  }
}

}  // namespace door
