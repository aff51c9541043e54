#pragma once

#include <string>
#include <string_view>

#include "platform/system_log.h"

namespace door {

// syslog(3) with the program's name as its ident and LOG_PID, facility
// LOG_USER, so `journalctl -t KVRN2` or /var/log/syslog shows the lines.
// One at a time: the ident is the process's.
class LinuxSystemLog : public SystemLog {
 public:
  explicit LinuxSystemLog(std::string programName);
  ~LinuxSystemLog() override;
  LinuxSystemLog(const LinuxSystemLog&) = delete;
  LinuxSystemLog& operator=(const LinuxSystemLog&) = delete;

  void report(Priority priority, std::string_view message) override;

 private:
  std::string ident_;  // openlog keeps the pointer
};

}  // namespace door
