#include "platform/linux_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace door {

std::string LinuxLogFile::open(const std::string& path) {
  // Without blocking: a FIFO nobody reads would hold the door at start-up.
  FileDescriptor fd(::open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd.isOpen()) return std::strerror(errno);
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    return "not a file";
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::strerror(errno);
  }
  fd_ = std::move(fd);
  return "";
}

std::string LinuxLogFile::appendLine(std::string_view line) {
  if (!fd_.isOpen()) return "not open";
  std::string whole(line);
  whole += '\n';
  for (;;) {
    const ssize_t put = ::write(fd_.get(), whole.data(), whole.size());
    if (put == static_cast<ssize_t>(whole.size())) return "";
    if (put >= 0) return "only part of a line written (disk full?)";
    if (errno != EINTR) return std::strerror(errno);
  }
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
  return static_cast<long>(::getpid());
}

}  // namespace door
