#pragma once

#include <string>
#include <string_view>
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
  // True once a signal has asked the door to end: SIGHUP (a hang-up) or
  // another of the signals that end a visit.
  virtual bool terminationRequested() = 0;
  // The name of that signal ("SIGTERM"), empty before any came. A hang-up
  // gives way to any other of them that follows it: the BBS that hung up
  // may still shut down.
  virtual std::string_view endSignal() = 0;
};

// The signal that asks the door to end because the caller hung up.
inline constexpr std::string_view kHangUpSignal = "SIGHUP";

}  // namespace door
