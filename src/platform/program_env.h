#pragma once

#include <string>
#include <vector>

namespace door {

// What the program learns from how it was started.
class ProgramEnv {
 public:
  virtual ~ProgramEnv() = default;
  // The program's arguments, without the program's own name.
  virtual std::vector<std::string> arguments() = 0;
  // The value of an environment variable, empty when it is not set.
  virtual std::string variable(const std::string& name) = 0;
  // True once SIGHUP or SIGTERM has asked the door to end.
  virtual bool terminationRequested() = 0;
};

}  // namespace door
