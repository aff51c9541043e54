#include "startup/error_trap.h"

#include "core/door.h"

namespace door {

namespace {

// The report stays on one row of the local screen, however long the name.
constexpr std::size_t kReportWidth = 79;

}  // namespace

std::string errorReport(const RuntimeError& error) {
  std::string report = "Error " + std::to_string(error.code()) + ": " + errorName(error.code());
  if (error.file().empty()) return report;
  std::string name = error.file();
  const std::size_t room = kReportWidth - report.size() - 3;
  if (name.size() > room) name = name.substr(0, room - 3) + "...";
  return report + " (" + name + ")";
}

void onRuntimeError(Door& door, const RuntimeError& error) {
  door.events.trapRunning = true;
  if (error.code() != kDeviceIoError && error.code() != kOverflow) {
    door.console.localSetColours(7, 0);
    door.console.localPrintLine(errorReport(error));
  }
  endDoor(door);
}

}  // namespace door
