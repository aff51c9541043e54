#pragma once

#include <memory>

#include "platform/platform.h"

namespace door {

// The Linux devices of one run of a program: the operator's terminal on
// standard input and output, the serial link, files in the current
// directory, the clock and the programs it starts. Destroying it gives the
// terminal back as it was found.
class LinuxPlatform {
 public:
  LinuxPlatform(int argc, char** argv);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform devices();

 private:
  struct Devices;
  std::unique_ptr<Devices> devices_;
};

}  // namespace door
