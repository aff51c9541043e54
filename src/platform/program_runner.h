#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace door {

// One program for the door to run, and what it watches meanwhile.
struct ProgramRun {
  // argv[0] (a path, or a name looked up on PATH) and its arguments,
  // exactly as given.
  std::vector<std::string> argv;
  // Asked about once a second while the program runs: true once the
  // caller has hung up. Empty when there is no caller's line to watch.
  std::function<bool()> callerGone;
  // How many lines of the program's output come back with its end.
  std::size_t linesKept = 0;
};

// How a program's run ended.
struct ProgramEnd {
  // The program's exit status, or 128 plus the number of the signal that
  // ended it.
  int exitStatus = 0;
  // Empty when the program ended on its own. Otherwise the door ended its
  // process group before it had finished, and this says why: the signal
  // that asked the door to end ("SIGTERM"), or "hang-up" when the caller
  // had hung up and the program's grace ran out.
  std::string endedBy;
  // The first lines of its output (code page 437, without line ends, each
  // cut to kOutputLineLength), and how many more it wrote.
  std::vector<std::string> outputLines;
  std::size_t linesLeftOut = 0;
};

// The longest output line a ProgramEnd keeps whole.
inline constexpr std::size_t kOutputLineLength = 200;

// Starts programs for the door and waits for them.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the program and waits until it has ended. A program that cannot
  // be started is a RuntimeError (53 when it is not there, 70 when it may
  // not be run, ...).
  virtual ProgramEnd runProgram(const ProgramRun& run) = 0;
};

}  // namespace door
