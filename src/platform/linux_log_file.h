#pragma once

#include "platform/file_descriptor.h"
#include "platform/log_file.h"

namespace door {

// A log file opened with O_APPEND: the kernel puts each write at the end of
// the file as it is then, so lines of processes sharing it never mix.
class LinuxLogFile : public LogFile {
 public:
  std::string open(const std::string& path) override;
  std::string appendLine(std::string_view line) override;
  std::string timeStamp() override;
  long processId() override;

 private:
  FileDescriptor fd_;
};

}  // namespace door
