#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"
#include "platform/system_log.h"

namespace door {

// The system log's socket (/dev/log), written as syslog(3) writes it: one
// message a datagram, "<priority>Mmm dd hh:mm:ss KVRN2[pid]: text", facility
// LOG_USER, so `journalctl -t KVRN2` or /var/log/syslog shows the lines.
// Unlike syslog(3) it never waits: a receiver that has stopped reading
// costs the message, which is counted and said in the next one that goes.
class LinuxSystemLog : public SystemLog {
 public:
  explicit LinuxSystemLog(std::string programName, std::string socketPath = "/dev/log");

  void report(Priority priority, std::string_view message) override;
  // The socket's descriptor while connected, or -1.
  int descriptor() const { return socket_.get(); }

 private:
  // Connects to the socket when not connected; false when there is none.
  bool connected();
  // Sends one message without waiting; false when it did not go whole.
  bool sendNow(int priority, std::string_view text);

  std::string ident_;
  std::string socketPath_;
  FileDescriptor socket_;
  bool stream_ = false;  // a receiver that takes a stream, NUL after each message
  std::size_t dropped_ = 0;
};

}  // namespace door
