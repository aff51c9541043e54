#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fakes/scratch_directory.h"

namespace door::e2e {

// A mount namespace of this test process's own, so that what it mounts is
// seen by the doors it starts afterwards and by nothing outside. It must be
// made before any thread starts (the suite runs each test in a process of
// its own). Where the machine does not allow it (not root, no namespaces)
// failure() says why, and the test skips.
class PrivateMounts {
 public:
  PrivateMounts();
  ~PrivateMounts();
  PrivateMounts(const PrivateMounts&) = delete;
  PrivateMounts& operator=(const PrivateMounts&) = delete;

  const std::optional<std::string>& failure() const { return failure_; }

  // A tmpfs of that many bytes on the directory.
  bool smallFilesystem(const std::string& directory, std::size_t bytes);
  // The directory as it stands, read-only from now on.
  bool readOnly(const std::string& directory);
  // A datagram socket in place of the system log's /dev/log (made for the
  // purpose when the machine has none); the descriptor to read it, or -1.
  int systemLogSocket();

 private:
  bool mount(const char* source, const std::string& target, const char* type, unsigned long flags,
             const char* data = nullptr);
  bool makeDevLog();

  std::optional<std::string> failure_;
  fakes::ScratchDirectory scratch_{"kvrn-mounts"};
  std::vector<std::string> mounted_;
  int logSocket_ = -1;
};

// The messages the system log socket has had, waiting up to a few seconds
// for one that holds the text.
std::vector<std::string> systemLogMessages(int socket, const std::string& awaited);

}  // namespace door::e2e
