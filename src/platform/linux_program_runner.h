#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/linux_program_env.h"
#include "platform/program_runner.h"

namespace door {

// Starts a program without a shell, in a session of its own with no
// controlling terminal, standard input /dev/null and both output streams on
// a pipe whose bytes go to the local console. While it runs, a hang-up
// (SIGHUP to the door, or the caller gone) gives it the hang-up grace to
// finish; any other ending signal to the door, or the grace running out,
// ends its process group. The program gets SIGTERM when the door dies.
class LinuxProgramRunner : public ProgramRunner {
 public:
  // The hang-up grace: KVRN_HANGUP_GRACE seconds when that holds a whole
  // number from 0 to 86400, else kDefaultHangUpGraceSeconds
  // (hang_up_grace.h).
  LinuxProgramRunner(Console& console, LinuxProgramEnv& program);
  ProgramEnd runProgram(const ProgramRun& run) override;
  // What programs print is thrown away instead of shown.
  void discardOutput();

  // A program told to end by SIGTERM has this long before SIGKILL.
  static constexpr std::int64_t kTerminateGraceMillis = 2000;

 private:
  ProgramEnd waitForChild(int child, int outputFd, const ProgramRun& run);
  void take(std::string_view bytes, std::size_t linesKept, ProgramEnd& end);
  void takeLine(std::string_view line, bool complete, std::size_t linesKept, ProgramEnd& end);

  Console& console_;
  LinuxProgramEnv& program_;
  std::int64_t hangUpGraceMillis_;
  bool discard_ = false;
  std::string partialCharacter_;
  // The start of an output line the log has not had yet.
  bool lineBegun_ = false;
};

}  // namespace door
