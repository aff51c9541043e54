#pragma once

#include <string>
#include <vector>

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
  // Whether the name (found ignoring case in the current directory) is a
  // symbolic link.
  virtual bool isLink(const std::string& name) = 0;
  // Whether the path names a directory (links followed).
  virtual bool isDirectory(const std::string& path) = 0;
  // Whether the door may make files in the directory.
  virtual bool canWriteIn(const std::string& directory) = 0;
  // The entries of the name's directory (the current one for a name
  // without a path) that match its last part ignoring ASCII case, with the
  // directory part as given, in byte order.
  virtual std::vector<std::string> namesIgnoringCase(const std::string& name) = 0;
  // What the shell finds wrong in a script's syntax when it reads it
  // without running it (sh -n): its first line about it, or empty when
  // it finds nothing (or could not be asked).
  virtual std::string shellSyntaxError(const std::string& shell, const std::string& file) = 0;
};

}  // namespace door
