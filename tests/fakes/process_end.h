#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace door::fakes {

// Whether the process has ended (it may still wait as a zombie for its
// parent to collect it).
inline bool processEnded(pid_t pid) {
  std::ostringstream text;
  text << std::ifstream("/proc/" + std::to_string(pid) + "/stat").rdbuf();
  const std::string stat = text.str();
  const std::size_t paren = stat.rfind(')');
  return paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
}

// Waits for the process to end, with patience for a loaded machine.
inline bool processEndsSoon(pid_t pid) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp && !processEnded(pid)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return processEnded(pid);
}

}  // namespace door::fakes
