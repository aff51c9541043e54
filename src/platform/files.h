#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace door {

// A file open for reading; closed when destroyed.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to buffer.size() bytes; 0 at the end of the file.
  virtual std::size_t readSome(std::span<char> buffer) = 0;
};

// A file open for writing or appending; closed when destroyed.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Everything written reaches the file; a failure is a run-time error.
  virtual void close() = 0;
};

using DropRecordBytes = std::array<char, 128>;

// Files in the current directory. Names are matched without regard to case
// (an exact match first); a created file gets the name as given. Every
// failure is a RuntimeError carrying the name.
class Files {
 public:
  virtual ~Files() = default;
  virtual std::unique_ptr<InputFile> openForReading(const std::string& name) = 0;
  // Created, or emptied when it exists.
  virtual std::unique_ptr<OutputFile> openForWriting(const std::string& name) = 0;
  // Created when missing.
  virtual std::unique_ptr<OutputFile> openForAppending(const std::string& name) = 0;
  // Reads record n (from 1) of a file of 128-byte records, opened for
  // reading only; bytes past the end read as 0. A missing file is created
  // empty.
  virtual DropRecordBytes readRecord(const std::string& name, int n) = 0;
  // The name of the regular file the name finds, as the directory holds
  // it; nothing when there is none.
  virtual std::optional<std::string> findFile(const std::string& name) = 0;
  // Deletes the file; a missing one is no error.
  virtual void remove(const std::string& name) = 0;
  // The directory the names are looked up in, as the logs name it.
  virtual std::string directoryName() = 0;
};

}  // namespace door
