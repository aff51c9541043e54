#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace door {

// The Linux devices of one run of a program: the operator's terminal on
// standard input and output, the caller's link, files in the current
// directory, the clock, the programs it starts and the system log (under
// the program's name). Destroying it gives the terminal back as it was
// found.
class LinuxPlatform {
 public:
  LinuxPlatform(const std::string& programName, int argc, char** argv);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform devices();

 private:
  struct Devices;
  std::unique_ptr<Devices> devices_;
};

// Writes one line on standard output, for a failure that came when there
// was no console (any more) to show it.
void reportWithoutConsole(const std::string& line);

// The text's LF line ends as standard output wants them: on a terminal
// that does not make CR LF from LF itself (a caller's line set raw by the
// BBS), CR LF; elsewhere as they are.
std::string lineEndsForStandardOutput(std::string text);

}  // namespace door
