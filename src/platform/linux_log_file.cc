#include "platform/linux_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace door {

std::string LinuxLogFile::open(const std::string& path) {
  // Without blocking, and it stays so: a FIFO nobody reads would hold the
  // door at start-up, one whose reader has stopped at any line.
  FileDescriptor fd(::open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd.isOpen()) return std::strerror(errno);
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    return "not a file";
  }
  fd_ = std::move(fd);
  unfinished_.clear();
  return "";
}

namespace {

std::string reasonFor(int errnoValue) {
  if (errnoValue == EAGAIN) return "not taking lines now (its reader has stopped)";
  return std::strerror(errnoValue);
}

}  // namespace

int LinuxLogFile::writeNow(std::string& bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_.get(), bytes.data(), bytes.size());
    if (put > 0) {
      bytes.erase(0, static_cast<std::size_t>(put));
    } else if (put == 0) {
      return ENOSPC;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

std::string LinuxLogFile::appendLine(std::string_view line) {
  if (!fd_.isOpen()) return "not open";
  if (!unfinished_.empty()) {
    if (const int fault = writeNow(unfinished_); fault != 0) return reasonFor(fault);
  }
  std::string whole(line);
  whole += '\n';
  const std::size_t size = whole.size();
  const int fault = writeNow(whole);
  if (fault == 0) return "";
  if (whole.size() == size) return reasonFor(fault);
  // A pipe takes a line longer than it has room for in part; its end goes
  // first next time.
  if (fault == EAGAIN) {
    unfinished_ = std::move(whole);
    return "";
  }
  return "only part of a line written (" + reasonFor(fault) + ")";
}

std::string LinuxLogFile::timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  }
  return text;
}

long LinuxLogFile::processId() {
  return processId_;
}

}  // namespace door
