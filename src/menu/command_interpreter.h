#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/program_env.h"
#include "platform/program_runner.h"

namespace door {

struct Door;

// The words of a command line: split at blanks, runs of blanks giving no
// empty words. NUL bytes cannot pass through exec and are dropped from the
// words (an empty drop record's rate text is five of them); a word of NUL
// bytes only stays as an empty word, so later words keep their places.
std::vector<std::string> commandWords(const std::string& line);

// How many lines of a program's output its outcome keeps, for the visit
// log; the rest are counted.
inline constexpr std::size_t kOutputLinesKept = 20;

// The exit status by which a batch file says "try again later"
// (EX_TEMPFAIL, as mail transfer agents read it): the archive volume is not
// there now, its log cannot be written.
inline constexpr int kTryAgainLater = 75;

// Whether a program that ran took its request: it ended on its own, with
// any status but kTryAgainLater.
bool requestTaken(const ProgramEnd& end);

// The visit log's events for what a program wrote: each line kept, then
// how many more there were.
std::vector<std::string> outputEvents(const ProgramEnd& end);

// What became of a command line.
struct CommandOutcome {
  bool ran = false;     // false: there was nothing to run, or it could not start
  ProgramEnd end;       // the program's, when it ran
  std::string problem;  // why it did not run, or DEL could not delete, for the operator

  // The program goes on without the door, which is to end now: what
  // became of it comes later, to CommandRun::afterDoor.
  bool goesOn() const { return ran && end.goesOn; }
};

// How a program of a command line is run.
struct CommandRun {
  // What became of the program, when the door went before it ended (or
  // could be started): run after the door's end, by the process of the
  // door's own that held the program.
  std::function<void(const CommandOutcome&)> afterDoor;
  // The door is on its way out: the program is started and goes on
  // without the door at once.
  bool leaveAtOnce = false;
};

// The door's command interpreter. The line is split into words at blanks
// and never given to a shell, so no character of it can redirect, pipe or
// expand anything; it may be of any length. "DEL name" deletes that file
// (a missing one is no problem); a first word ending in .BAT names a batch
// file in the current directory (any case), run by the interpreter COMSPEC
// names, else by its own "#!" line when it begins with one, else by
// /bin/sh, with the other words as its arguments; any other first word is a
// program found on PATH. While a program runs the serial line is lent to
// it, and F8
// presses made meanwhile are dropped. A failing command is not an error.
// A program outlives the door: when the door is to end while it runs (a
// signal, the caller gone), runCommand returns at once with goesOn(), and
// the program's end comes to how.afterDoor once the door has gone.
CommandOutcome runCommand(Door& door, const std::string& line, const CommandRun& how = {});
// The same for a line already split into its words.
CommandOutcome runCommand(Door& door, const std::vector<std::string>& words,
                          const CommandRun& how = {});

// What a batch file is run with where there is no visit.
struct BatchFileDevices {
  Files& files;
  ProgramEnv& env;
  ProgramRunner& runner;
};

// Runs a batch file (its name, then its arguments) as runCommand does, but
// with no caller's line and nobody waiting for it: it has the hang-up grace
// from its start, as it would once its caller had gone.
CommandOutcome runBatchFileUnwatched(const BatchFileDevices& devices,
                                     const std::vector<std::string>& words);

}  // namespace door
