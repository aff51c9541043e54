#include "menu/command_interpreter.h"

#include <optional>

#include "core/batch_interpreter.h"
#include "core/door.h"
#include "core/letter_case.h"
#include "platform/errors.h"

namespace door {
namespace {

bool endsWithBat(const std::string& word) {
  return word.size() >= 4 && sameIgnoringCase(word.substr(word.size() - 4), ".BAT");
}

// The words of a batch file's run: its interpreter, the file, the rest.
std::optional<std::vector<std::string>> batchRun(Door& door,
                                                 const std::vector<std::string>& words) {
  const std::optional<std::string> file = door.files.findFile(words[0]);
  if (!file) return std::nullopt;
  std::vector<std::string> argv{batchInterpreter(door.program.variable("COMSPEC")), *file};
  argv.insert(argv.end(), words.begin() + 1, words.end());
  return argv;
}

CommandOutcome runProgram(Door& door, const std::vector<std::string>& argv) {
  CommandOutcome outcome;
  door.serial.lend();
  try {
    outcome.exitStatus = door.programs.runProgram(argv);
    outcome.ran = true;
  } catch (const RuntimeError& error) {
    outcome.problem =
        argv[0] + ": Error " + std::to_string(error.code()) + ": " + errorName(error.code());
  }
  door.serial.takeBack();
  door.keyboard.dropHotKeys();
  return outcome;
}

}  // namespace

std::vector<std::string> commandWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < line.size()) {
    if (line[start] == ' ') {
      ++start;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', start), line.size());
    std::string word;
    for (std::size_t i = start; i < end; ++i) {
      if (line[i] != '\0') word += line[i];
    }
    words.push_back(std::move(word));
    start = end;
  }
  return words;
}

CommandOutcome runCommand(Door& door, const std::string& line) {
  if (line.size() > kMaxCommandLine) throw RuntimeError(kIllegalFunctionCall);
  const std::vector<std::string> words = commandWords(line);
  if (words.empty()) return {};
  if (sameIgnoringCase(words[0], "DEL")) {
    if (words.size() > 1) {
      try {
        door.files.remove(words[1]);
      } catch (const RuntimeError&) {
      }
    }
    CommandOutcome deleted;
    deleted.ran = true;
    return deleted;
  }
  if (!endsWithBat(words[0])) return runProgram(door, words);
  const std::optional<std::vector<std::string>> argv = batchRun(door, words);
  if (!argv) {
    CommandOutcome missing;
    missing.problem = words[0] + " not found";
    return missing;
  }
  return runProgram(door, *argv);
}

}  // namespace door
