#pragma once

#include <string>
#include <vector>

#include "platform/program_env.h"

namespace door {

// The program's arguments and the signals that end it (the table
// kEndingSignals in linux_program_env.cc). One at a time: the signal
// handlers are the process's.
class LinuxProgramEnv : public ProgramEnv {
 public:
  LinuxProgramEnv(int argc, char** argv);
  ~LinuxProgramEnv() override;
  LinuxProgramEnv(const LinuxProgramEnv&) = delete;
  LinuxProgramEnv& operator=(const LinuxProgramEnv&) = delete;

  std::vector<std::string> arguments() override { return arguments_; }
  std::string variable(const std::string& name) override;
  bool terminationRequested() override;
  std::string_view endSignal() override;
  // Readable once a termination signal has come.
  int wakeDescriptor() const;
  // In a child between fork and exec (system calls only): every signal
  // unblocked and back to its default, SIGPIPE included, which exec would
  // keep ignored.
  static void restoreSignalsInChild();
  // In a child that lives on by itself (the process holding a batch file):
  // no ending signal has come to it yet, and its wake descriptor is its
  // own, so that neither takes the door's.
  static void startAfreshInChild();

 private:
  std::vector<std::string> arguments_;
};

}  // namespace door
