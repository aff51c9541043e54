#include "core/visit_log.h"

#include <cstdio>

#include "core/door_state.h"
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

void VisitLog::showFault() {
  if (faultToShow_.empty() || faultShown_) return;
  faultShown_ = true;
  console_.setColours(7, 0);
  console_.printLine(faultToShow_);
  faultToShow_.clear();
}

std::string VisitLog::pathForLog() const {
  return shared_.options.logPath.value_or("");
}

void VisitLog::noteFault(const std::string& reason) {
  if (faultShown_ || !faultToShow_.empty()) return;
  // One row of the operator's screen; the path is cut short, not the reason.
  std::string report = "Visit log not written (" + reason + "): ";
  const std::string path = withControlsEscaped(pathForLog());
  const std::size_t room = report.size() < kReportWidth ? kReportWidth - report.size() : 0;
  report += path.size() <= room ? path : path.substr(0, room >= 3 ? room - 3 : 0) + "...";
  faultToShow_ = report;
  reportToSystemLog(systemLog_, shared_.caller.node, SystemLog::Priority::warning,
                    "visit log not written (" + reason + "): " + quotedForLog(pathForLog()));
}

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

void VisitLog::open() {
  const std::optional<std::string>& path = shared_.options.logPath;
  if (!path || open_) return;
  const std::string fault = file_.open(*path);
  if (fault.empty()) {
    open_ = true;
  } else {
    noteFault(fault);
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

}  // namespace

bool VisitLog::appendEventLine(const std::string& event) {
  const std::string fault = appendLogLine(file_, program_, shared_.caller.node, event);
  if (fault.empty()) return true;
  noteFault(fault);
  leftOutBecause_ = fault;
  return false;
}

std::string doorDirectoryForLog(Files& files) {
  try {
    return "; door directory " + withControlsEscaped(files.directoryName());
  } catch (...) {
    return "";
  }
}

void VisitLog::logEvent(const std::string& event) {
  if (!open_) return;
  if (linesLeftOut_ > 0) {
    if (!appendEventLine("visit log: " + linesText(linesLeftOut_) +
                         " before this one not written (" + leftOutBecause_ + ")")) {
      ++linesLeftOut_;
      return;
    }
    linesLeftOut_ = 0;
  }
  if (!appendEventLine(event)) ++linesLeftOut_;
}

std::string logProgramEvent(LogFile& log, const std::string& program, const std::string& event) {
  return appendLogLine(log, program, "", event);
}

void VisitLog::logStart() {
  const DoorState& s = shared_;
  logEvent("start caller " + quotedForLog(unpaddedName(s.caller.callerName)) + " rate " +
           rateForLog(s.caller.baudText) + (s.localMode ? " local" : " remote") +
           (s.caller.graphicsMode == Graphics::ansi ? " ansi" : " plain") +
           (s.localModeReason.empty() ? "" : ", local because " + s.localModeReason));
  // A limit that does not work as meant explains the visit's end before it
  // comes.
  const std::string idleProblem = idleLimitProblem(s.config.idleLimitText);
  if (!idleProblem.empty()) {
    logEvent("idle limit " + quotedForLog(s.config.idleLimitText) + idleProblem);
  }
  const std::string allowedProblem = allowanceProblem(s.config.allowedMinutesText);
  if (!allowedProblem.empty()) {
    logEvent("minutes allowed " + quotedForLog(s.config.allowedMinutesText) + allowedProblem);
  }
}

void VisitLog::noteEnd(const std::string& reason) {
  if (endReason_.empty()) endReason_ = reason;
}

void VisitLog::logEnd() noexcept {
  try {
    logEvent("end " + (endReason_.empty() ? std::string("unknown") : endReason_));
    if (linesLeftOut_ > 0) {
      reportToSystemLog(systemLog_, shared_.caller.node, SystemLog::Priority::warning,
                        "visit log: the visit's last " + linesText(linesLeftOut_) +
                            " not written (" + leftOutBecause_ +
                            "): " + quotedForLog(pathForLog()));
    }
    showFault();
  } catch (...) {
  }
}

}  // namespace door
