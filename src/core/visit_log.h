#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/system_log.h"

namespace door {

struct Door;
struct VisitLogState;

// The visit log named by --log: one line per event, each
//   2026-12-23 18:02:11 KVRN2[4711] node 1: start caller "Ada" rate 2400 remote ansi
// with the node left out when the drop file gives none. A log that cannot
// be written changes nothing of the visit: its first fault is shown once on
// the operator's screen.

// Opens the log when --log names one.
void openVisitLog(Door& door);
// The visit has begun: the start line with the caller, the rate and the
// mode.
void logVisitStart(Door& door);
// Shows the log's first fault, once, if it has come and is not yet shown.
void showVisitLogFault(Console& console, VisitLogState& log);
// One event's line, after the program and node.
void logEvent(Door& door, const std::string& event);
// What began the end of the visit; only the first call counts.
void noteVisitEnd(VisitLogState& log, const std::string& reason);
// The end line, as the door closes. Never throws.
void logVisitEnd(Door& door);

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
