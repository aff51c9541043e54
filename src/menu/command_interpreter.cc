#include "menu/command_interpreter.h"

#include <array>
#include <exception>
#include <optional>

#include "core/batch_interpreter.h"
#include "core/door.h"
#include "core/letter_case.h"
#include "core/visit_log.h"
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
    run.runner = *file + " (#!" + withControlsEscaped(interpreter.program) + ")";
  run.argv.insert(run.argv.end(), words.begin() + 1, words.end());
  return run;
}

std::string startProblem(const std::string& runner, int code) {
  return runner + ": " + errorCodeText(code);
}

CommandOutcome runWatched(ProgramRunner& programs, const ProgramRun& run,
                          const std::string& runner) {
  CommandOutcome outcome;
  try {
    outcome.end = programs.runProgram(run);
    outcome.ran = true;
  } catch (const RuntimeError& error) {
    outcome.problem = startProblem(runner, error.code());
  }
  return outcome;
}

CommandOutcome notFound(const std::string& name) {
  CommandOutcome missing;
  missing.problem = name + " not found";
  return missing;
}

CommandOutcome runProgram(Door& door, const std::vector<std::string>& argv,
                          const std::string& runner, const CommandRun& how) {
  ProgramRun run;
  run.argv = argv;
  run.linesKept = kOutputLinesKept;
  run.leaveAtOnce = how.leaveAtOnce;
  if (!door.state.localMode) {
    run.callerGone = [&door] { return !door.link.carrierPresent(door.state.config.portName); };
  }
  if (how.afterDoor) {
    run.endAfterDoor = [afterDoor = how.afterDoor, runner](const ProgramEnd& end) {
      CommandOutcome later;
      later.ran = end.startError == 0;
      if (later.ran) {
        later.end = end;
      } else {
        later.problem = startProblem(runner, end.startError);
      }
      afterDoor(later);
    };
  }
  // A line that fails as it is lent (the caller gone, a signal while the
  // last output drains) ends the door, but only once the program has
  // started: it goes on without the door.
  std::exception_ptr lendFailure;
  try {
    door.link.lend();
  } catch (const RuntimeError&) {
    lendFailure = std::current_exception();
    run.leaveAtOnce = true;
  }
  CommandOutcome outcome = runWatched(door.runner, run, runner);
  if (lendFailure) {
    if (how.afterDoor && !outcome.ran) how.afterDoor(outcome);
    std::rethrow_exception(lendFailure);
  }
  // What the line or the keyboard met meanwhile shows at their next use;
  // the program's outcome is not lost to it.
  try {
    door.link.takeBack();
    door.keyboard.dropHotKeys();
  } catch (const RuntimeError&) {
  }
  return outcome;
}

CommandOutcome deleteFile(Files& files, const std::vector<std::string>& words) {
  CommandOutcome deleted;
  deleted.ran = true;
  if (words.size() < 2) return deleted;
  try {
    files.remove(words[1]);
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

std::vector<std::string> outputEvents(const ProgramEnd& end) {
  std::vector<std::string> events;
  for (const std::string& line : end.outputLines)
    events.push_back("batch output " + quotedForLog(line));
  if (end.linesLeftOut > 0) {
    events.push_back("batch output: " + std::to_string(end.linesLeftOut) + " more line" +
                     (end.linesLeftOut == 1 ? "" : "s"));
  }
  return events;
}

CommandOutcome runCommand(Door& door, const std::string& line, const CommandRun& how) {
  return runCommand(door, commandWords(line), how);
}

CommandOutcome runCommand(Door& door, const std::vector<std::string>& words,
                          const CommandRun& how) {
  if (words.empty()) return {};
  if (sameIgnoringCase(words[0], "DEL")) return deleteFile(door.files, words);
  if (!endsWithBat(words[0])) return runProgram(door, words, words[0], how);
  const std::optional<BatchRun> run = batchRun(door.files, door.env, words);
  if (!run) return notFound(words[0]);
  return runProgram(door, run->argv, run->runner, how);
}

CommandOutcome runBatchFileUnwatched(const BatchFileDevices& devices,
                                     const std::vector<std::string>& words) {
  const std::optional<BatchRun> run = batchRun(devices.files, devices.env, words);
  if (!run) return notFound(words[0]);
  // Nobody waits for it: the grace counts from its start.
  ProgramRun unwatched;
  unwatched.argv = run->argv;
  unwatched.linesKept = kOutputLinesKept;
  unwatched.graceAtOnce = true;
  return runWatched(devices.runner, unwatched, run->runner);
}

}  // namespace door
