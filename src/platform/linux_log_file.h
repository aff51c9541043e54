#pragma once

#include <unistd.h>

#include <string>

#include "platform/file_descriptor.h"
#include "platform/log_file.h"

namespace door {

// A log file opened with O_APPEND: the kernel puts each write at the end of
// the file as it is then, so lines of processes sharing it never mix. It
// is written without waiting: a FIFO whose reader has stopped (or a
// terminal that takes nothing) makes a line fail at once, never holds the
// door.
class LinuxLogFile : public LogFile {
 public:
  std::string open(const std::string& path) override;
  std::string appendLine(std::string_view line) override;
  std::string timeStamp() override;
  // The door's, also in the process that reports a batch file after the
  // door has gone: its lines are the visit's.
  long processId() override;
  // The open log's descriptor, or -1.
  int descriptor() const { return fd_.get(); }

 private:
  // Writes what it can of the bytes now; what is left stays in them.
  // Returns the errno that stopped it, 0 when all went.
  int writeNow(std::string& bytes);

  FileDescriptor fd_;
  long processId_ = static_cast<long>(::getpid());
  // The end of a line a full pipe took only in part: it goes before any
  // other line, so that two lines never run into one.
  std::string unfinished_;
};

}  // namespace door
