#pragma once

#include <string>
#include <vector>

namespace door {

// Starts programs for the door and waits for them.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs argv[0] (a path, or a name looked up on PATH) with argv[1] ... as
  // its arguments, exactly as given, and waits until it has ended. Returns
  // its exit status, or 128 plus the number of the signal that ended it. A
  // program that cannot be started is a RuntimeError (53 when it is not
  // there, 70 when it may not be run, ...).
  virtual int runProgram(const std::vector<std::string>& argv) = 0;
};

}  // namespace door
