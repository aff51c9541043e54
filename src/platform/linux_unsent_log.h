#pragma once

#include <string>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/unsent_log.h"

namespace door {

inline constexpr char kUnsentLogName[] = "UNSENT.LOG";

// UNSENT.LOG on Linux, found ignoring case in its directory. An append
// opens the file (O_APPEND, O_NOFOLLOW), takes its flock, and makes sure
// the name still leads to the file it holds (a rewrite may have renamed a
// new one over it meanwhile; then it opens that one), then writes the line
// in one write. A rewrite takes the same lock on the file, writes the new
// file beside it (UNSENT.LOG.new, the old one's owner and mode), and
// renames it over the old one before it lets go.
class LinuxUnsentLog : public UnsentLog {
 public:
  // The file in that directory, the current one when empty.
  explicit LinuxUnsentLog(std::string directory = "");

  void appendRequest(const std::string& line) override;
  std::vector<std::string> requests() override;
  bool takeOutRequest(const std::string& line) override;

  // Holds a flock on the directory itself.
  bool claimForResend() override;

  // How long an append or a rewrite waits for the file's lock at most.
  static constexpr int kLockWaitMillis = 1000;

 private:
  struct LockedFile {
    FileDescriptor fd;  // not open when there is no file and none was to be made
    std::string path;
  };
  std::string path() const;
  enum class IfMissing { create, giveNone };
  // The file open and locked, still the one its name leads to.
  LockedFile openLocked(int flags, IfMissing missing) const;

  std::string directory_;
  FileDescriptor resendClaim_;
};

}  // namespace door
