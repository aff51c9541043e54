#pragma once

#include <string>
#include <vector>

#include "platform/program_env.h"

namespace door {

// The program's arguments and its termination signals (SIGHUP, SIGTERM).
// One at a time: the signal handlers are the process's.
class LinuxProgramEnv : public ProgramEnv {
 public:
  LinuxProgramEnv(int argc, char** argv);
  ~LinuxProgramEnv() override;
  LinuxProgramEnv(const LinuxProgramEnv&) = delete;
  LinuxProgramEnv& operator=(const LinuxProgramEnv&) = delete;

  std::vector<std::string> arguments() override { return arguments_; }
  std::string variable(const std::string& name) override;
  bool terminationRequested() override;
  // Readable once a termination signal has come.
  int wakeDescriptor() const;

 private:
  std::vector<std::string> arguments_;
};

}  // namespace door
