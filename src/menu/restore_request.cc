#include "menu/restore_request.h"

#include <string>
#include <vector>

#include "core/door.h"
#include "core/visit_log.h"
#include "menu/command_interpreter.h"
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

std::string batchCommandLine(const Door& door, const std::string& fileAnswer,
                             const std::string& extraAnswer) {
  const std::string& port = door.state.config.portName;
  const std::string portDigit = port.empty() ? std::string() : port.substr(port.size() - 1);
  return "KVRN3.BAT " + fileAnswer + " " + portDigit + " " + door.state.caller.baudText + " " +
         extraAnswer;
}

bool hasWildcard(const std::string& answer) {
  return answer.find('*') != std::string::npos || answer.find('?') != std::string::npos;
}

// The request's line in the visit log: the caller's answers as typed, and
// what became of them.
void logRequest(Door& door, const std::string& answers, const std::string& outcome) {
  logEvent(door, "request " + answers + " " + outcome);
}

// A request the batch file never got is not lost: the operator is told, and
// finds it in UNSENT.LOG, one line of the batch file's arguments a request.
void keepUnsent(Door& door, const std::string& commandLine, const std::string& problem) {
  const std::vector<std::string> words = commandWords(commandLine);
  std::string arguments;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (i > 1) arguments += ' ';
    arguments += words[i];
  }
  door.console.localPrintLine(problem + ": request " + arguments + " kept in " + kUnsentFile);
  writeLine(*door.files.openForAppending(kUnsentFile), arguments);
}

// The batch file gets the answers as they were written to PENDQ.DAT, not as
// read back: nodes sharing the door directory share the file too, and
// another one may have emptied or deleted it meanwhile.
void handOff(Door& door, const std::string& fileAnswer) {
  const std::string note = ask(door, 4, door.state.menu.requestPrompt2 + " ");
  const std::string extraAnswer = note.empty() ? " " : note;
  writeLine(*door.files.openForAppending(kHandOffFile), extraAnswer);
  pollEvents(door);
  runCommand(door, std::string("DEL ") + kHandOffFile);
  pollEvents(door);
  const std::string commandLine = batchCommandLine(door, fileAnswer, extraAnswer);
  const CommandOutcome outcome = runCommand(door, commandLine);
  if (!outcome.ran) keepUnsent(door, commandLine, outcome.problem);
  logRequest(door, quotedForLog(fileAnswer) + " " + quotedForLog(note),
             outcome.ran ? "exit " + std::to_string(outcome.exitStatus)
                         : "not run (" + outcome.problem + ")");
  stopTimer(door);
  pollEvents(door);
  showInColour(door, 1, "                   Your File Should Be Restored");
}

}  // namespace

void takeRestoreRequest(Door& door) {
  const std::string fileAnswer = ask(door, 7, door.state.menu.requestPrompt1 + " ");
  // Written before any test, so a refused answer stays behind in the file.
  writeLine(*door.files.openForWriting(kHandOffFile), fileAnswer);
  pollEvents(door);
  if (fileAnswer.empty()) {
    showInColour(door, 7, "               Sorry You Must Enter Something");
    logRequest(door, quotedForLog(fileAnswer), "refused");
  } else if (hasWildcard(fileAnswer)) {
    showInColour(door, 25, "                   Sorry No Wildcard Characters");
    logRequest(door, quotedForLog(fileAnswer), "refused");
  } else {
    handOff(door, fileAnswer);
  }
  askAgainOrExit(door);
}

void askAgainOrExit(Door& door) {
  const std::string answer = ask(door, 12, door.profile.closingPrompt);
  const bool yes = answer == "Y" || answer == "y";
  if (yes == door.profile.yesLeavesDoor) {
    noteVisitEnd(door, "closing question");
    leaveDoor(door);
  }
}

}  // namespace door
