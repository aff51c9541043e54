#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/file_descriptor.h"
#include "platform/linux_program_env.h"
#include "platform/program_runner.h"

namespace door {

// Starts a program without a shell and lets it outlive the door. A small
// process of the door's own, the keeper, holds it: forked twice, so that
// it is nobody's child the BBS knows of, in a session of its own without a
// controlling terminal, holding no descriptor of the door's but its logs
// (no terminal, no caller's line, no BBS pipe). The program runs below it
// in a session and process group of its own, with standard input
// /dev/null and both output streams on a pipe the keeper reads; the
// keeper passes the bytes on to the door, which shows them on the local
// console.
//
// While the door waits, the program runs as long as it takes. When the
// door is to end first (an ending signal, the caller gone, or leaveAtOnce)
// runProgram returns at once and the door ends; the keeper then gives the
// program the hang-up grace to finish, ends its group past it (SIGTERM,
// SIGKILL two seconds later), and once the program has ended and the door
// has gone, runs ProgramRun::endAfterDoor. Nothing is lost in between: the
// keeper's end goes to the door only when the door takes it, else to
// endAfterDoor.
class LinuxProgramRunner : public ProgramRunner {
 public:
  // The hang-up grace: KVRN_HANGUP_GRACE seconds when that holds a whole
  // number from 0 to 86400, else kDefaultHangUpGraceSeconds.
  LinuxProgramRunner(Console& console, LinuxProgramEnv& program);
  ProgramEnd runProgram(const ProgramRun& run) override;
  // What programs print is thrown away instead of shown.
  void discardOutput();
  // The descriptors the keeper keeps open for endAfterDoor (the visit
  // log's, the system log's), asked for as each program starts.
  void keepForReports(std::function<std::vector<int>()> descriptors);

  static constexpr int kDefaultHangUpGraceSeconds = 300;
  // A program told to end by SIGTERM has this long before SIGKILL.
  static constexpr std::int64_t kTerminateGraceMillis = 2000;

 private:
  class KeeperWait;
  class Keeper;
  void take(std::string_view bytes, std::size_t linesKept, ProgramEnd& end);
  // Whether a piece of output ends its line or the line goes on after it.
  enum class OutputLine { ended, goesOn };
  void takeLine(std::string_view line, OutputLine state, std::size_t linesKept, ProgramEnd& end);
  // Ends the output line begun, if one is.
  void endBegunLine(std::size_t linesKept, ProgramEnd& end);

  Console& console_;
  LinuxProgramEnv& program_;
  std::int64_t hangUpGraceMillis_;
  bool discard_ = false;
  std::function<std::vector<int>()> keptForReports_;
  std::string partialCharacter_;
  // The start of an output line the log has not had yet.
  bool lineBegun_ = false;
  // The keeper of a program the door left running hears of the door's end
  // when this closes, as the door exits: the door's own end line is then
  // in the visit log before the program's.
  FileDescriptor leftKeeper_;
};

}  // namespace door
