#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace door {

// How a program's run ended.
struct ProgramEnd {
  // The program's exit status, or 128 plus the number of the signal that
  // ended it.
  int exitStatus = 0;
  // Empty when the program ended on its own. Otherwise its process group
  // was ended before it had finished, and this says why: the grace after
  // the door had gone ran out ("the grace after SIGTERM", "the grace after
  // hang-up", "the grace after the door's end" when the door was killed;
  // "the grace" for one nobody waited for), or the process holding it was
  // asked to end ("SIGTERM").
  std::string endedBy;
  // The first lines of its output (code page 437, without line ends, each
  // cut to kOutputLineLength), and how many more it wrote.
  std::vector<std::string> outputLines;
  std::size_t linesLeftOut = 0;
  // The door goes and the program goes on without it: its end comes to
  // ProgramRun::endAfterDoor later, and nothing else here holds.
  bool goesOn = false;
  // For endAfterDoor alone: the program could not be started, with this
  // error (53 when it is not there, ...); 0 when it was.
  int startError = 0;
};

// One program for the door to run, and what it watches meanwhile.
struct ProgramRun {
  // argv[0] (a path, or a name looked up on PATH) and its arguments,
  // exactly as given.
  std::vector<std::string> argv;
  // Asked about ten times a second while the program runs: true once the
  // caller has hung up. Empty when there is no caller's line to watch.
  std::function<bool()> callerGone;
  // How many lines of the program's output come back with its end.
  std::size_t linesKept = 0;
  // The door is on its way out: the program is started and goes on
  // without the door at once.
  bool leaveAtOnce = false;
  // Nobody waits for the program (no visit, no caller): its grace counts
  // from its start, and the runner still waits for its end.
  bool graceAtOnce = false;
  // Told the program's end (or that it could not start) when the door has
  // gone before it: a process of the door's own holds the program, and
  // runs this once the program has ended and the door has gone. It has the
  // door's memory as it was when the program started, but no terminal and
  // no caller; what it shows on the console goes nowhere.
  std::function<void(const ProgramEnd&)> endAfterDoor;
};

// The longest output line a ProgramEnd keeps whole.
inline constexpr std::size_t kOutputLineLength = 200;

// Starts programs for the door and waits for them.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the program and waits until it has ended, or until the door is to
  // end (an ending signal, the caller gone, leaveAtOnce): then it returns
  // at once with goesOn, and the program goes on without the door. A
  // program that cannot be started is a RuntimeError (53 when it is not
  // there, 70 when it may not be run, ...) while the door waits for it.
  virtual ProgramEnd runProgram(const ProgramRun& run) = 0;
};

}  // namespace door
