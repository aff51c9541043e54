#include "platform/linux_setup_facts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file_name_lookup.h"

namespace door {
namespace {

bool isRunnableFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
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

}  // namespace door
