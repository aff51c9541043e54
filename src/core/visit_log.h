#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/system_log.h"

namespace door {

struct DoorState;

// The visit log named by --log: one line per event, each
//   2026-12-23 18:02:11 KVRN2[4711] node 1: start caller "Ada" rate 2400 remote ansi
// with the node left out when the drop file gives none. A log that cannot
// be written changes nothing of the visit: its first fault is shown once on
// the operator's screen. A log that stops taking lines (a FIFO's reader
// that stalled, a full disk) loses them, never holds the visit; the first
// line it takes again says how many went missing before it.
class VisitLog {
 public:
  // The log's path and the start line's facts come from the visit's shared
  // record as they stand when each line is written.
  VisitLog(LogFile& file, SystemLog& systemLog, Console& console, const std::string& program,
           const DoorState& shared)
      : file_(file), systemLog_(systemLog), console_(console), program_(program), shared_(shared) {}
  VisitLog(const VisitLog&) = delete;
  VisitLog& operator=(const VisitLog&) = delete;

  // Opens the log when --log names one.
  void open();
  // The visit has begun: the start line with the caller, the rate and the
  // mode.
  void logStart();
  // One event's line, after the program and node.
  void logEvent(const std::string& event);
  // What began the end of the visit ("choice 4", "F8", ...); the first one
  // counts, as a goodbye cut short by the time limit still ended by choice 4.
  void noteEnd(const std::string& reason);
  // The end line, as the door closes. Never throws.
  void logEnd() noexcept;
  // Shows the log's first fault, once, if it has come and is not yet shown.
  void showFault();

 private:
  void noteFault(const std::string& reason);
  bool appendEventLine(const std::string& event);
  std::string pathForLog() const;

  LogFile& file_;
  SystemLog& systemLog_;
  Console& console_;
  const std::string& program_;
  const DoorState& shared_;

  bool open_ = false;
  // A fault waits here until the operator's screen can show it; the log's
  // first fault is shown, no later one.
  std::string faultToShow_;
  bool faultShown_ = false;
  std::string endReason_;
  // Lines the log did not take since the last one it did, and why the last
  // of them did not go; the next line that goes says so first.
  std::size_t linesLeftOut_ = 0;
  std::string leftOutBecause_;
};

// One event's line where there is no visit (--resend), after the program.
// Returns why the log did not take it, "" when it did.
std::string logProgramEvent(LogFile& log, const std::string& program, const std::string& event);

// A failure for the system log, after the node when the drop file gives
// one. Caller text in it must be quotedForLog; a control code that comes
// in some other text (a file name, a program's line) is escaped as in
// withControlsEscaped, here and in logEvent. Never throws.
void reportToSystemLog(SystemLog& systemLog, const std::string& node, SystemLog::Priority priority,
                       const std::string& text);

// "; door directory /srv/door": where a start-up failure happened, for
// the system log, where the lines of every door and node meet.
std::string doorDirectoryForLog(Files& files);

// A text of the visit (a name, an answer) for a log line: code page 437 as
// UTF-8, in double quotes, with '"', '\' and control codes escaped, so
// nothing a caller types can break a line in two or forge one.
std::string quotedForLog(std::string_view text);
// A text from the machine (a path, a program's name) for a log line: its
// bytes as they are, only control codes as \xNN.
std::string withControlsEscaped(std::string_view text);

}  // namespace door
