#include "menu/restore_request.h"

#include <optional>
#include <string>
#include <vector>

#include "core/door.h"
#include "core/visit_log.h"
#include "menu/command_interpreter.h"
#include "platform/errors.h"
#include "terminal/leave_door.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"

namespace door {
namespace {

constexpr char kHandOffFile[] = "PENDQ.DAT";
constexpr char kUnsentFile[] = "UNSENT.LOG";

// The line goes in one write, so that nodes appending to one file at the
// same moment cannot tear each other's lines. The close is checked: a line
// that never reached the disk is an error.
void writeLine(OutputFile& file, const std::string& line) {
  file.write(line + "\r\n");
  file.close();
}

// The words the batch file is started with: its name, the words of the
// first answer, the port's last character, the rate's word and the words of
// the second answer, each split at blanks as the command interpreter splits
// a line.
std::vector<std::string> batchWords(const std::string& portName, const std::string& baudText,
                                    const std::string& fileAnswer, const std::string& extraAnswer) {
  const std::string portDigit =
      portName.empty() ? std::string() : portName.substr(portName.size() - 1);
  std::vector<std::string> words{"KVRN3.BAT"};
  for (const std::string* part : {&fileAnswer, &portDigit, &baudText, &extraAnswer}) {
    const std::vector<std::string> partWords = commandWords(*part);
    words.insert(words.end(), partWords.begin(), partWords.end());
  }
  return words;
}

// Blanks alone would reach the batch file as no word at all.
bool isEmptyAnswer(const std::string& answer) {
  return answer.find_first_not_of(' ') == std::string::npos;
}

bool hasWildcard(const std::string& answer) {
  return answer.find('*') != std::string::npos || answer.find('?') != std::string::npos;
}

// What went wrong on the way, told to the operator at once and to the
// visit log and the system log with the request.
struct RequestTrouble {
  std::vector<std::string> problems;

  void note(Console& console, const std::string& problem) {
    console.setColours(7, 0);
    console.printLine(problem);
    problems.push_back(problem);
  }
  std::string forLog() const {
    std::string text;
    for (const std::string& problem : problems) text += ", " + problem;
    return text;
  }
};

// Which line of PENDQ.DAT is written: the first starts the file afresh.
enum class HandOffLine { first, second };

// PENDQ.DAT only hands the request over; it is not the request. A hand-off
// file that cannot be written is told, and the request goes on.
bool writeHandOff(Files& files, Console& console, RequestTrouble& trouble, HandOffLine which,
                  const std::string& line) {
  try {
    writeLine(which == HandOffLine::second ? *files.openForAppending(kHandOffFile)
                                           : *files.openForWriting(kHandOffFile),
              line);
    return true;
  } catch (const RuntimeError& error) {
    trouble.note(console, std::string(kHandOffFile) + " not written: " + errorText(error));
    return false;
  }
}

// The request's line in the visit log: the caller's answers as typed, and
// what became of them.
void logRequest(VisitLog& visitLog, const std::string& answers, const std::string& outcome) {
  visitLog.logEvent("request " + answers + " " + outcome);
}

// Where what became of a request is told: the operator's console, the
// visit log and the system log (under the caller's node), and UNSENT.LOG
// for a request the batch file did not have. Also after the door's end,
// from the process that held the batch file.
struct RequestReports {
  Console& console;
  VisitLog& visitLog;
  SystemLog& systemLog;
  const std::string& node;
  UnsentLog& unsent;

  void toSystemLog(SystemLog::Priority priority, const std::string& text) const {
    reportToSystemLog(systemLog, node, priority, text);
  }
};

// A request the batch file did not have is not lost: the operator is told,
// and finds it in UNSENT.LOG, one line of the batch file's arguments a
// request; the system log has it too, so a request UNSENT.LOG does not take
// is there still. Returns what became of it, for the visit log.
std::string keepUnsent(const RequestReports& reports, const std::vector<std::string>& words,
                       const std::string& why) {
  std::string arguments;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (i > 1) arguments += ' ';
    arguments += words[i];
  }
  reports.console.setColours(7, 0);
  try {
    reports.unsent.appendRequest(arguments);
  } catch (const RuntimeError& error) {
    const std::string failure = errorText(error);
    reports.console.printLine(why + ": request " + arguments + " not kept: " + failure);
    reports.toSystemLog(SystemLog::Priority::error, "request not kept (" + why + "; " +
                                                        kUnsentFile + ": " + failure +
                                                        "): " + quotedForLog(arguments));
    return "not kept (" + failure + ")";
  }
  reports.console.printLine(why + ": request " + arguments + " kept in " + kUnsentFile);
  reports.toSystemLog(
      SystemLog::Priority::warning,
      "request kept in " + std::string(kUnsentFile) + " (" + why + "): " + quotedForLog(arguments));
  return std::string("kept in ") + kUnsentFile;
}

// One request on its way to the batch file: the words it is started with, and
// what the logs say of the request.
struct Request {
  std::vector<std::string> words;
  std::string answers;  // both, quoted for the log
  RequestTrouble trouble;
};

// What became of the request, for the visit log; the request kept when
// the batch file did not take it: it could not start, it was ended before
// it had finished, or it said "try again later".
std::string outcomeSaid(const RequestReports& reports, const std::vector<std::string>& words,
                        const CommandOutcome& outcome) {
  if (!outcome.ran) {
    return "not run (" + outcome.problem + ") " + keepUnsent(reports, words, outcome.problem);
  }
  const ProgramEnd& end = outcome.end;
  const std::string status = "exit " + std::to_string(end.exitStatus);
  if (requestTaken(end)) return status;
  if (end.endedBy.empty()) {
    return status + " (try again later) " +
           keepUnsent(reports, words, "KVRN3.BAT: try again later");
  }
  const std::string why = "KVRN3.BAT ended by " + end.endedBy;
  return status + " (ended by " + end.endedBy + ") " + keepUnsent(reports, words, why);
}

// The request's lines in the visit log, the request kept when the batch
// file did not take it, and what went wrong on the way in the system log.
// The door reports a batch file it waited for; the keeper, one that went
// on after the door had gone.
void reportRequest(const RequestReports& reports, const Request& request,
                   const CommandOutcome& outcome) {
  const std::string said = outcomeSaid(reports, request.words, outcome) + request.trouble.forLog();
  logRequest(reports.visitLog, request.answers, said);
  // Each line the batch file wrote, after the request's own.
  for (const std::string& event : outputEvents(outcome.end)) reports.visitLog.logEvent(event);
  // The request is the batch file's or kept; what went wrong on the way is
  // worth the operator's look all the same.
  if (!request.trouble.problems.empty()) {
    reports.toSystemLog(SystemLog::Priority::warning, "request " + request.answers + " " + said);
  }
}

// Whether the door waits for the batch file or is on its way out.
enum class DoorAtStart { waits, leaving };

// Runs the batch file for the request. One that goes on without the door
// is reported by the keeper once it has ended; the door reports the rest.
CommandOutcome runBatchFile(Door& door, const Request& request, DoorAtStart start) {
  CommandRun how;
  const RequestReports reports{door.console, door.visitLog, door.systemLog, door.state.caller.node,
                               door.unsent};
  how.afterDoor = [reports, request](const CommandOutcome& later) {
    reportRequest(reports, request, later);
  };
  how.leaveAtOnce = start == DoorAtStart::leaving;
  const CommandOutcome outcome = runCommand(door, request.words, how);
  if (!outcome.goesOn()) reportRequest(reports, request, outcome);
  return outcome;
}

// The door ends with the request in hand, between the second answer's
// Enter and the batch file's start (a signal, a hang-up, the time limit,
// an error, F8): the batch file still gets it and goes on without the
// door, or the request is kept. The door's own end goes on after this.
void handOverOnTheWayOut(Door& door, const Request& request) noexcept {
  try {
    runBatchFile(door, request, DoorAtStart::leaving);
  } catch (...) {
  }
}

// The batch file goes on after the door, which ends now as the signal or
// the hang-up that ended the wait asks; the keeper writes the request's
// line when the batch file has ended.
[[noreturn]] void leaveToTheBatchFile(Door& door) {
  door.console.setColours(7, 0);
  door.console.printLine("KVRN3.BAT goes on without the door; the visit log has its end");
  door.visitLog.noteEnd(door.env.terminationRequested() ? signalEndReason(door.env.endSignal())
                                                        : "hang-up");
  endDoor(door);
}

// The batch file gets the answers as they were written to PENDQ.DAT, not as
// read back: nodes sharing the door directory share the file too, and
// another one may have emptied or deleted it meanwhile. From the second
// answer's Enter on the request is in hand: however the door ends, the
// batch file gets it or it is kept.
void handOff(Door& door, const std::string& fileAnswer, const RequestTrouble& trouble,
             bool handOffWritten) {
  std::optional<Request> inHand;
  bool handedOver = false;
  try {
    const auto entered = [&](const std::string& note) {
      const std::string extraAnswer = note.empty() ? " " : note;
      inHand = Request{batchWords(door.state.config.portName, door.state.caller.baudText,
                                  fileAnswer, extraAnswer),
                       quotedForLog(fileAnswer) + " " + quotedForLog(note), trouble};
    };
    const std::string note = ask(door, kBlue, door.state.menu.extraQuestion + " ", entered);
    Request& request = *inHand;
    // A file without its first line would hand over half a request.
    if (handOffWritten)
      writeHandOff(door.files, door.console, request.trouble, HandOffLine::second,
                   note.empty() ? " " : note);
    pollEvents(door);
    const CommandOutcome deleted = runCommand(door, std::string("DEL ") + kHandOffFile);
    if (!deleted.problem.empty()) request.trouble.note(door.console, deleted.problem);
    pollEvents(door);
    handedOver = true;
    if (runBatchFile(door, request, DoorAtStart::waits).goesOn()) leaveToTheBatchFile(door);
  } catch (...) {
    if (inHand && !handedOver) handOverOnTheWayOut(door, *inHand);
    throw;
  }
  stopTimer(door.events);
  pollEvents(door);
  printLineAndPoll(door, "                   Your File Should Be Restored", kRed);
}

}  // namespace

void takeRestoreRequest(Door& door) {
  const std::string fileAnswer = ask(door, kWhite, door.state.menu.fileQuestion + " ");
  // Written before any test, so a refused answer stays behind in the file.
  RequestTrouble trouble;
  const bool handOffWritten =
      writeHandOff(door.files, door.console, trouble, HandOffLine::first, fileAnswer);
  pollEvents(door);
  if (isEmptyAnswer(fileAnswer)) {
    printLineAndPoll(door, "               Sorry You Must Enter Something", kWhite);
    logRequest(door.visitLog, quotedForLog(fileAnswer), "refused" + trouble.forLog());
  } else if (hasWildcard(fileAnswer)) {
    printLineAndPoll(door, "                   Sorry No Wildcard Characters", kBlinkingLightRed);
    logRequest(door.visitLog, quotedForLog(fileAnswer), "refused" + trouble.forLog());
  } else {
    handOff(door, fileAnswer, trouble, handOffWritten);
  }
  askAgainOrExit(door);
}

void askAgainOrExit(Door& door) {
  const std::string answer = ask(door, kLightBlue, door.profile.closingPrompt);
  const bool yes = answer == "Y" || answer == "y";
  if (yes == door.profile.yesLeavesDoor) {
    door.visitLog.noteEnd("closing question");
    leaveDoor(door);
  }
}

}  // namespace door
