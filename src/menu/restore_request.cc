#include "menu/restore_request.h"

#include <memory>
#include <string>
#include <utility>

#include "core/door.h"
#include "core/text_file.h"
#include "core/visit_log.h"
#include "terminal/leave_door.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"

namespace door {
namespace {

constexpr char kHandOffFile[] = "PENDQ.DAT";

// The close is checked: a line that never reached the disk is an error.
void writeLine(OutputFile& file, const std::string& line) {
  file.write(line);
  file.write("\r\n");
  file.close();
}

std::pair<std::string, std::string> readHandOff(Door& door) {
  const std::unique_ptr<InputFile> file = door.files.openForReading(kHandOffFile);
  TextReader reader(*file);
  std::string first = reader.readLine();
  std::string second = reader.readLine();
  return {std::move(first), std::move(second)};
}

std::string batchCommandLine(const Door& door, const std::string& first,
                             const std::string& second) {
  const std::string& port = door.state.config.portName;
  const std::string portDigit = port.empty() ? std::string() : port.substr(port.size() - 1);
  return "KVRN3.BAT " + first + " " + portDigit + " " + door.state.baudText + " " + second;
}

bool hasWildcard(const std::string& answer) {
  return answer.find('*') != std::string::npos || answer.find('?') != std::string::npos;
}

void handOff(Door& door) {
  ask(door, 4, door.state.menu.requestPrompt2 + " ");
  const std::string extraAnswer = door.state.lineText.empty() ? " " : door.state.lineText;
  writeLine(*door.files.openForAppending(kHandOffFile), extraAnswer);
  pollEvents(door);
  const auto [first, second] = readHandOff(door);
  pollEvents(door);
  door.commands.runCommand("DEL PENDQ.DAT");
  pollEvents(door);
  door.commands.runCommand(batchCommandLine(door, first, second));
  stopTimer(door);
  pollEvents(door);
  showInColour(door, 1, "                   Your File Should Be Restored");
}

}  // namespace

void takeRestoreRequest(Door& door) {
  ask(door, 7, door.state.menu.requestPrompt1 + " ");
  const std::string fileAnswer = door.state.lineText;
  // Written before any test, so a refused answer stays behind in the file.
  writeLine(*door.files.openForWriting(kHandOffFile), fileAnswer);
  pollEvents(door);
  if (fileAnswer.empty()) {
    showInColour(door, 7, "               Sorry You Must Enter Something");
  } else if (hasWildcard(fileAnswer)) {
    showInColour(door, 25, "                   Sorry No Wildcard Characters");
  } else {
    handOff(door);
  }
  askAgainOrExit(door);
}

void askAgainOrExit(Door& door) {
  ask(door, 12, door.profile.closingPrompt);
  const bool yes = door.state.lineText == "Y" || door.state.lineText == "y";
  if (yes == door.profile.yesLeavesDoor) {
    noteVisitEnd(door, "closing question");
    leaveDoor(door);
  }
}

}  // namespace door
