#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/linux_program_env.h"
#include "platform/program_runner.h"

namespace door {

// Starts a program without a shell, in a session of its own with no
// controlling terminal, standard input /dev/null and both output streams on
// a pipe whose bytes go to the local console. A termination signal to the
// door while it runs ends the program's process group; the program gets
// SIGTERM when the door dies.
class LinuxProgramRunner : public ProgramRunner {
 public:
  LinuxProgramRunner(Console& console, LinuxProgramEnv& program);
  int runProgram(const std::vector<std::string>& argv) override;
  // What programs print is thrown away instead of shown.
  void discardOutput();

 private:
  int waitForChild(int child, int outputFd);
  void show(std::string_view bytes);

  Console& console_;
  LinuxProgramEnv& program_;
  bool discard_ = false;
  std::string partialCharacter_;
};

}  // namespace door
