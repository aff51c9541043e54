#include "platform/linux_system_log.h"

#include <syslog.h>

#include <string>
#include <utility>

namespace door {

LinuxSystemLog::LinuxSystemLog(std::string programName) : ident_(std::move(programName)) {
  // The socket is opened with the first message, and never for a visit
  // that has nothing to report.
  ::openlog(ident_.c_str(), LOG_PID, LOG_USER);
}

LinuxSystemLog::~LinuxSystemLog() {
  ::closelog();
}

void LinuxSystemLog::report(Priority priority, std::string_view message) {
  const std::string text(message);
  // The message is never the format: a '%' in it stays a '%'.
  ::syslog(priority == Priority::error ? LOG_ERR : LOG_WARNING, "%s", text.c_str());
}

}  // namespace door
