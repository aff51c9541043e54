#pragma once

#include <string>
#include <string_view>

namespace door {

// The operator's log of visits, which the door only ever adds lines to and
// which several nodes may share: each line goes in whole, at the end.
// Nothing here throws; a failure comes back as its reason.
class LogFile {
 public:
  virtual ~LogFile() = default;
  // Opens the file at the path (as given), created when missing. Returns
  // why it cannot be opened, or "" when it is open.
  virtual std::string open(const std::string& path) = 0;
  // Appends the line and a line end in one write. Returns why the line did
  // not go in whole, or "" when it did.
  virtual std::string appendLine(std::string_view line) = 0;
  // The local date and time now, "2026-12-23 18:02:11".
  virtual std::string timeStamp() = 0;
  // What tells this program's lines apart from another node's.
  virtual long processId() = 0;
};

}  // namespace door
