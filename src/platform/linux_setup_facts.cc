#include "platform/linux_setup_facts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/file_descriptor.h"
#include "platform/file_name_lookup.h"

extern char** environ;

namespace door {
namespace {

bool isRunnableFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Enough of what the shell says to hold its first complaint.
constexpr std::size_t kShellReportLimit = 4096;
// A shell reading a script it does not run has no reason to take longer.
constexpr std::chrono::seconds kShellReadLimit{5};

// What the program writes to standard output and error, up to the limit,
// and whether it then ended with status 0. A program that takes too long is
// killed and counts as having found nothing.
struct ShellAnswer {
  std::string output;
  bool clean = true;
};

ShellAnswer runForAnswer(const std::string& shell, const std::string& file) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  FileDescriptor reading(ends[0]);
  FileDescriptor writing(ends[1]);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, writing.get(), 1);
  ::posix_spawn_file_actions_adddup2(&actions, writing.get(), 2);
  const std::string option = "-n";
  char* argv[] = {const_cast<char*>(shell.c_str()), const_cast<char*>(option.c_str()),
                  const_cast<char*>(file.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, shell.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  writing.reset();
  if (spawned != 0) return {};

  ShellAnswer answer;
  const auto giveUp = std::chrono::steady_clock::now() + kShellReadLimit;
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    pollfd entry{reading.get(), POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&entry, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    char bytes[512];
    const ssize_t got = ::read(reading.get(), bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::size_t room = kShellReportLimit - answer.output.size();
    answer.output.append(bytes, std::min(room, static_cast<std::size_t>(got)));
  }
  if (timedOut) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  answer.clean = timedOut || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return answer;
}

}  // namespace

std::string LinuxSetupFacts::currentDirectory() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? "." : here.string();
}

std::string LinuxSetupFacts::variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

// As execvp finds it: a name with a '/' is a path, any other is looked up
// in PATH's directories.
bool LinuxSetupFacts::canRun(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return isRunnableFile(program);
  std::string path = variable("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const std::string directory = end > start ? path.substr(start, end - start) : ".";
    if (isRunnableFile(directory + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

// A directory or a device of that name is no file the door can write.
bool LinuxSetupFacts::canCreate(const std::string& name) {
  const std::string found = findIgnoringCase(name);
  struct stat status {};
  if (::stat(found.c_str(), &status) == 0) {
    return S_ISREG(status.st_mode) && ::access(found.c_str(), W_OK) == 0;
  }
  const std::filesystem::path directory = std::filesystem::path(found).parent_path();
  const std::string where = directory.empty() ? "." : directory.string();
  return ::access(where.c_str(), W_OK | X_OK) == 0;
}

bool LinuxSetupFacts::isLink(const std::string& name) {
  struct stat status {};
  return ::lstat(findIgnoringCase(name).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool LinuxSetupFacts::isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool LinuxSetupFacts::canWriteIn(const std::string& directory) {
  return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

std::vector<std::string> LinuxSetupFacts::namesIgnoringCase(const std::string& name) {
  return door::namesIgnoringCase(name);
}

// Only a plain file: a FIFO or a device of that name would hold the shell.
std::string LinuxSetupFacts::shellSyntaxError(const std::string& shell, const std::string& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
  const ShellAnswer answer = runForAnswer(shell, file);
  if (answer.clean) return "";
  const std::string& output = answer.output;
  const std::string first = output.substr(0, output.find('\n'));
  return first.empty() ? shell + " -n found the file wrong" : first;
}

}  // namespace door
