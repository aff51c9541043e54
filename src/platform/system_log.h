#pragma once

#include <string_view>

namespace door {

// The system's own log (syslog), where the operator finds what went wrong
// when no screen showed it: under the program's name with its process id.
// Nothing here throws or waits long.
class SystemLog {
 public:
  enum class Priority { error, warning };
  virtual ~SystemLog() = default;
  // One message, as it stands (the door escapes what a caller typed).
  virtual void report(Priority priority, std::string_view message) = 0;
};

}  // namespace door
