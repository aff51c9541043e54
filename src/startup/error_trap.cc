#include "startup/error_trap.h"

#include <exception>
#include <new>

#include "core/door.h"
#include "core/visit_log.h"

namespace door {

namespace {

// The report stays on one row of the local screen, however long the name.
constexpr std::size_t kReportWidth = 79;

// What the visit log says ended the visit: a write the line refused once
// the caller had gone, or given up for a termination signal, is no fault of
// the door's.
std::string endReason(Door& door, const RuntimeError& error) {
  if (error.code() == kDeviceIoError) {
    if (door.env.terminationRequested()) return signalEndReason(door.env.endSignal());
    try {
      if (!door.state.localMode && !door.link.carrierPresent(door.state.config.portName))
        return "hang-up";
    } catch (...) {
    }
  }
  std::string reason = "error " + std::to_string(error.code()) + ": " + errorName(error.code());
  if (!error.file().empty()) reason += " (" + error.file() + ")";
  return reason;
}

}  // namespace

std::string errorReport(const RuntimeError& error) {
  const std::size_t room = kReportWidth - errorCodeText(error.code()).size() - 3;
  // A CR or LF in a name (from the command line) would move the report's
  // own line on the operator's screen.
  const std::string file = withControlsEscaped(error.file());
  if (file.size() <= room) return errorText(RuntimeError(error.code(), file));
  return errorText(RuntimeError(error.code(), file.substr(0, room - 3) + "..."));
}

int runTrapped(const std::function<int()>& program,
               const std::function<void(const std::string&)>& reportLine, int failedStatus) {
  std::string report;
  try {
    return program();
  } catch (const RuntimeError& error) {
    report = errorReport(error);
  } catch (const std::bad_alloc&) {
    report = errorReport(RuntimeError(kOutOfMemory));
  } catch (const std::exception& error) {
    // A library's message over several lines reads as one.
    std::string message = error.what();
    for (char& c : message) {
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    report = errorReport(RuntimeError(kIllegalFunctionCall, message));
  } catch (...) {
    report = errorReport(RuntimeError(kIllegalFunctionCall));
  }
  try {
    reportLine(report);
  } catch (...) {
  }
  return failedStatus;
}

void onRuntimeError(Door& door, const RuntimeError& error) {
  door.events.eventsStopped = true;
  const std::string reason = endReason(door, error);
  door.visitLog.noteEnd(reason);
  // The silent ones too: with the caller on the door's own terminal, or a
  // BBS that clears the screen, nothing else is left to read.
  if (reason.starts_with("error ")) {
    const std::string caller = unpaddedName(door.state.caller.callerName);
    const bool started = door.visitSeconds.started();
    reportToSystemLog(door.systemLog, door.state.caller.node, SystemLog::Priority::error,
                      std::string(started ? "visit" : "start-up") +
                          (caller.empty() ? "" : " of caller " + quotedForLog(caller)) +
                          " ended by " + reason + (started ? "" : doorDirectoryForLog(door.files)));
  }
  if (error.code() != kDeviceIoError && error.code() != kOverflow) {
    door.console.setColours(7, 0);
    door.console.printLine(errorReport(error));
  }
  endDoor(door);
}

}  // namespace door
