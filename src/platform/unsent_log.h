#pragma once

#include <string>
#include <vector>

namespace door {

// UNSENT.LOG in the door directory: every request KVRN3.BAT did not take,
// one line of its arguments each. The visits of every node (and what holds
// a batch file after its door has gone) add lines; --resend takes them out
// again. Neither loses the other's lines: each change holds the file's lock
// for a moment only, and a rewrite puts a whole new file in the old one's
// place, never empties it. Nothing goes through a symbolic link there.
// Failures are RuntimeErrors carrying the file's name.
class UnsentLog {
 public:
  virtual ~UnsentLog() = default;
  // Adds the request's line at the end. Waits for the lock a moment at
  // most: a file locked longer is a failure, not a held door.
  virtual void appendRequest(const std::string& line) = 0;
  // The requests as the file holds them now, none when there is no file.
  virtual std::vector<std::string> requests() = 0;
  // Takes the first line equal to this one out of the file; false when
  // the file holds no such line.
  virtual bool takeOutRequest(const std::string& line) = 0;
  // One --resend at a time in the directory: true when this one may run,
  // false while another holds it. Held until this is destroyed.
  virtual bool claimForResend() = 0;
};

}  // namespace door
