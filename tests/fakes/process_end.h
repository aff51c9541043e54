#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The processes other than this one whose working directory is the
// directory: what a door left running there (the keeper of a batch file,
// the batch file and its jobs).
inline std::vector<pid_t> processesIn(const std::filesystem::path& directory) {
  std::vector<pid_t> found;
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(directory, error);
  if (error) return found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == ::getpid() || processEnded(pid)) continue;
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path() / "cwd", unreadable) == wanted) {
      found.push_back(pid);
    }
  }
  return found;
}

// Waits until nothing runs in the directory any more, with patience for a
// loaded machine; false when something still does.
inline bool nothingRunsInSoon(const std::filesystem::path& directory) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp && !processesIn(directory).empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return processesIn(directory).empty();
}

// Ends whatever still runs in the directory, so that a failed test leaves
// nothing behind.
inline void endEverythingIn(const std::filesystem::path& directory) {
  for (const pid_t pid : processesIn(directory)) ::kill(pid, SIGKILL);
}

}  // namespace door::fakes
