#include "core/visit_log.h"

#include <cstdio>

#include "core/door.h"
#include "core/minute_limits.h"
#include "device/cp437.h"

namespace door {
namespace {

constexpr std::size_t kReportWidth = 79;

bool isControl(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

void appendHex(std::string& out, char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
  out += hex;
}

// Control codes as \xNN before the rest is turned into UTF-8, where each
// would become its picture.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (isControl(c)) {
      appendHex(out, c);
    } else {
      out += utf8FromCp437(std::string_view(&c, 1));
    }
  }
  return out;
}

// The rate as the line is set to it: blanks and zero bytes do not count.
std::string rateForLog(const std::string& baudText) {
  std::string rate;
  for (const char c : baudText) {
    if (c != ' ' && c != '\0') rate += c;
  }
  return rate.empty() ? "none" : escaped(rate);
}

}  // namespace

void showVisitLogFault(Console& console, VisitLogState& log) {
  if (log.faultToShow.empty() || log.faultShown) return;
  log.faultShown = true;
  console.setColours(7, 0);
  console.printLine(log.faultToShow);
  log.faultToShow.clear();
}

namespace {

void noteFault(Door& door, const std::string& reason) {
  VisitLogState& log = door.state.visitLog;
  if (log.faultShown || !log.faultToShow.empty()) return;
  // One row of the operator's screen; the path is cut short, not the reason.
  std::string report = "Visit log not written (" + reason + "): ";
  const std::string path = withControlsEscaped(door.state.options.logPath.value_or(""));
  const std::size_t room = report.size() < kReportWidth ? kReportWidth - report.size() : 0;
  report += path.size() <= room ? path : path.substr(0, room >= 3 ? room - 3 : 0) + "...";
  log.faultToShow = report;
  reportToSystemLog(door.systemLog, door.state.caller.node, SystemLog::Priority::warning,
                    "visit log not written (" + reason +
                        "): " + quotedForLog(door.state.options.logPath.value_or("")));
}

}  // namespace

std::string quotedForLog(std::string_view text) {
  return '"' + escaped(text) + '"';
}

std::string withControlsEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (isControl(c)) {
      appendHex(out, c);
    } else {
      out += c;
    }
  }
  return out;
}

void openVisitLog(Door& door) {
  const std::optional<std::string>& path = door.state.options.logPath;
  if (!path || door.state.visitLog.open) return;
  const std::string fault = door.log.open(*path);
  if (fault.empty()) {
    door.state.visitLog.open = true;
  } else {
    noteFault(door, fault);
  }
}

void reportToSystemLog(SystemLog& systemLog, const std::string& node, SystemLog::Priority priority,
                       const std::string& text) {
  try {
    const std::string message = withControlsEscaped(text);
    systemLog.report(priority, node.empty() ? message : "node " + escaped(node) + ": " + message);
  } catch (...) {
  }
}

namespace {

std::string linesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// One line after the program and node; false when the log did not take it.
std::string appendLogLine(LogFile& log, const std::string& program, const std::string& node,
                          const std::string& event) {
  std::string line = log.timeStamp() + " " + program + "[" + std::to_string(log.processId()) + "]";
  if (!node.empty()) line += " node " + escaped(node);
  return log.appendLine(line + ": " + withControlsEscaped(event));
}

bool appendEventLine(Door& door, const std::string& event) {
  const std::string fault =
      appendLogLine(door.log, door.profile.program, door.state.caller.node, event);
  if (fault.empty()) return true;
  noteFault(door, fault);
  door.state.visitLog.leftOutBecause = fault;
  return false;
}

}  // namespace

// A log that stopped taking lines (a FIFO's reader that stalled, a full
// disk) loses them, never holds the visit; the first line it takes again
// says how many went missing before it.
std::string doorDirectoryForLog(Files& files) {
  try {
    return "; door directory " + withControlsEscaped(files.directoryName());
  } catch (...) {
    return "";
  }
}

void logEvent(Door& door, const std::string& event) {
  VisitLogState& log = door.state.visitLog;
  if (!log.open) return;
  if (log.linesLeftOut > 0) {
    if (!appendEventLine(door, "visit log: " + linesText(log.linesLeftOut) +
                                   " before this one not written (" + log.leftOutBecause + ")")) {
      ++log.linesLeftOut;
      return;
    }
    log.linesLeftOut = 0;
  }
  if (!appendEventLine(door, event)) ++log.linesLeftOut;
}

std::string logProgramEvent(LogFile& log, const std::string& program, const std::string& event) {
  return appendLogLine(log, program, "", event);
}

void logVisitStart(Door& door) {
  const DoorState& s = door.state;
  logEvent(door, "start caller " + quotedForLog(unpaddedName(s.caller.callerName)) + " rate " +
                     rateForLog(s.caller.baudText) + (s.localMode ? " local" : " remote") +
                     (s.caller.graphicsMode == Graphics::ansi ? " ansi" : " plain") +
                     (s.localModeReason.empty() ? "" : ", local because " + s.localModeReason));
  // A limit that does not work as meant explains the visit's end before it
  // comes.
  const std::string idleProblem = idleLimitProblem(s.config.idleLimitText);
  if (!idleProblem.empty()) {
    logEvent(door, "idle limit " + quotedForLog(s.config.idleLimitText) + idleProblem);
  }
  const std::string allowedProblem = allowanceProblem(s.config.allowedMinutesText);
  if (!allowedProblem.empty()) {
    logEvent(door, "minutes allowed " + quotedForLog(s.config.allowedMinutesText) + allowedProblem);
  }
}

void noteVisitEnd(VisitLogState& log, const std::string& reason) {
  std::string& endReason = log.endReason;
  if (endReason.empty()) endReason = reason;
}

void logVisitEnd(Door& door) {
  try {
    const std::string& reason = door.state.visitLog.endReason;
    logEvent(door, "end " + (reason.empty() ? std::string("unknown") : reason));
    const VisitLogState& log = door.state.visitLog;
    if (log.linesLeftOut > 0) {
      reportToSystemLog(door.systemLog, door.state.caller.node, SystemLog::Priority::warning,
                        "visit log: the visit's last " + linesText(log.linesLeftOut) +
                            " not written (" + log.leftOutBecause +
                            "): " + quotedForLog(door.state.options.logPath.value_or("")));
    }
    showVisitLogFault(door.console, door.state.visitLog);
  } catch (...) {
  }
}

}  // namespace door
