#pragma once

#include "platform/files.h"

namespace door {

// Files on the Linux file system, names matched ignoring case in their
// directory.
class LinuxFiles : public Files {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override;
  std::unique_ptr<OutputFile> openForAppending(const std::string& name) override;
  DropRecordBytes readRecord(const std::string& name, int n) override;
  std::optional<std::string> findFile(const std::string& name) override;
  void remove(const std::string& name) override;
  std::string directoryName() override;
};

}  // namespace door
