#pragma once

#include <string>

namespace door {

// What a check of the door directory asks of the machine besides the
// door's own devices.
class SetupFacts {
 public:
  virtual ~SetupFacts() = default;
  // The current directory, as the report's heading names it.
  virtual std::string currentDirectory() = 0;
  // An environment variable's value, empty when it is not set.
  virtual std::string variable(const std::string& name) = 0;
  // Whether the program, a path or a name looked up on PATH, can be run.
  virtual bool canRun(const std::string& program) = 0;
  // Whether the door can make a file of this name in the current directory
  // (or write the one that is there).
  virtual bool canCreate(const std::string& name) = 0;
};

}  // namespace door
