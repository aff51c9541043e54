#include "menu/command_interpreter.h"

#include <array>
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

// The file's first bytes, enough for a "#!" line; none when it cannot be
// read (then /bin/sh says why).
std::string firstBytes(Files& files, const std::string& file) {
  std::array<char, kInterpreterLineLength> bytes{};
  try {
    return std::string(bytes.data(), files.openForReading(file)->readSome(bytes));
  } catch (const RuntimeError&) {
    return {};
  }
}

struct BatchRun {
  std::vector<std::string> argv;
  // For the operator, when it cannot start: what was to run it.
  std::string runner;
};

// The words of a batch file's run: its interpreter and the file, or the
// file by its own "#!" line, then the rest.
std::optional<BatchRun> batchRun(Files& files, ProgramEnv& env,
                                 const std::vector<std::string>& words) {
  const std::optional<std::string> file = files.findFile(words[0]);
  if (!file) return std::nullopt;
  const std::string comspec = env.variable("COMSPEC");
  const BatchInterpreter interpreter =
      batchInterpreter(comspec, comspec.empty() ? firstBytes(files, *file) : std::string());
  BatchRun run{batchCommand(interpreter, *file), interpreter.program};
  if (interpreter.kind == BatchInterpreter::Kind::ownLine)
    run.runner = *file + " (#!" + interpreter.program + ")";
  run.argv.insert(run.argv.end(), words.begin() + 1, words.end());
  return run;
}

CommandOutcome runWatched(ProgramRunner& programs, const ProgramRun& run,
                          const std::string& runner) {
  CommandOutcome outcome;
  try {
    outcome.end = programs.runProgram(run);
    outcome.ran = true;
  } catch (const RuntimeError& error) {
    outcome.problem = runner + ": " + errorCodeText(error.code());
  }
  return outcome;
}

CommandOutcome notFound(const std::string& name) {
  CommandOutcome missing;
  missing.problem = name + " not found";
  return missing;
}

CommandOutcome runProgram(Door& door, const std::vector<std::string>& argv,
                          const std::string& runner) {
  ProgramRun run{argv, {}, kOutputLinesKept};
  if (!door.state.localMode) {
    run.callerGone = [&door] { return !door.serial.carrierPresent(door.state.config.portName); };
  }
  door.serial.lend();
  CommandOutcome outcome = runWatched(door.runner, run, runner);
  door.serial.takeBack();
  door.keyboard.dropHotKeys();
  return outcome;
}

CommandOutcome deleteFile(Door& door, const std::vector<std::string>& words) {
  CommandOutcome deleted;
  deleted.ran = true;
  if (words.size() < 2) return deleted;
  try {
    door.files.remove(words[1]);
  } catch (const RuntimeError& error) {
    deleted.problem = words[1] + " not deleted (" + errorCodeText(error.code()) + ")";
  }
  return deleted;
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

bool requestTaken(const ProgramEnd& end) {
  return end.endedBy.empty() && end.exitStatus != kTryAgainLater;
}

CommandOutcome runCommand(Door& door, const std::string& line) {
  return runCommand(door, commandWords(line));
}

CommandOutcome runCommand(Door& door, const std::vector<std::string>& words) {
  if (words.empty()) return {};
  if (sameIgnoringCase(words[0], "DEL")) return deleteFile(door, words);
  if (!endsWithBat(words[0])) return runProgram(door, words, words[0]);
  const std::optional<BatchRun> run = batchRun(door.files, door.env, words);
  if (!run) return notFound(words[0]);
  return runProgram(door, run->argv, run->runner);
}

CommandOutcome runBatchFileUnwatched(const BatchFileDevices& devices,
                                     const std::vector<std::string>& words) {
  const std::optional<BatchRun> run = batchRun(devices.files, devices.env, words);
  if (!run) return notFound(words[0]);
  // Nobody waits for it: the grace counts from its start.
  const ProgramRun unwatched{run->argv, [] { return true; }, kOutputLinesKept};
  return runWatched(devices.runner, unwatched, run->runner);
}

}  // namespace door
