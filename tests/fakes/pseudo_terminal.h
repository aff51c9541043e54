#pragma once

#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace door::fakes {

// One pseudo-terminal pair for tests of the real devices and programs. The
// master is the far end (the caller's modem or the operator's terminal
// emulator); this process also keeps the slave open so that the line's
// settings can be read before and after a run and the master never reports
// a hang-up just because the door closed its side.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  // Sends bytes from the far end; throws when the door's side takes none
  // for a long while.
  void send(std::string_view bytes);
  // Reads what the door's side sent until count bytes came or a second
  // passed without any.
  std::string receive(std::size_t count);

  void setWindowSize(int rows, int columns);
  termios settings() const;
  // Puts the slave in raw mode, as a program that writes bytes unchanged
  // would find a serial line.
  void makeRaw();
  // The far end goes away: every holder of the slave sees a hang-up.
  void closeMaster();
  void closeSlave();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// Same line discipline settings: modes, control characters and speeds.
bool sameSettings(const termios& a, const termios& b);

}  // namespace door::fakes
