#pragma once

#include <string>

namespace door::fakes {

// A pseudo-terminal for tests of the real devices: the master side plays
// the caller's modem, the slave path is the door's device.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }
  // The far end hangs up.
  void closeMaster();
  // Sends bytes from the far end.
  void send(const std::string& bytes);
  // Reads what the door sent until count bytes came or a second passed.
  std::string receive(std::size_t count);

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace door::fakes
