#include "platform/linux_port_facts.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_descriptor.h"
#include "platform/serial_port.h"

namespace door {
namespace {

// The major numbers of the kernel's pseudo-terminal slaves.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

bool isPseudoTerminal(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  const unsigned major = ::major(status.st_rdev);
  return major >= kFirstPtyMajor && major <= kLastPtyMajor;
}

}  // namespace

bool farEndOpen(int fd) {
  pollfd entry{fd, POLLIN, 0};
  if (::poll(&entry, 1, 0) < 0) return true;
  return (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void keepDtrOnClose(int fd) {
  termios settings;
  if (::tcgetattr(fd, &settings) != 0 || (settings.c_cflag & HUPCL) == 0) return;
  settings.c_cflag &= ~HUPCL;
  ::tcsetattr(fd, TCSANOW, &settings);
}

PortFacts linuxPortFacts(const std::string& portName,
                         const std::function<bool(int fd)>& isOwnTerminal) {
  PortFacts facts;
  facts.device = serialDevicePath(portName);
  if (facts.device.empty()) return facts;
  struct stat status {};
  if (::stat(facts.device.c_str(), &status) != 0) {
    facts.kind = errno == ENOENT || errno == ENOTDIR ? PortFacts::Kind::missing
                                                     : PortFacts::Kind::unopenable;
    facts.problem = std::strerror(errno);
    return facts;
  }
  const FileDescriptor fd(::open(facts.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen()) {
    facts.kind = PortFacts::Kind::unopenable;
    facts.problem = std::strerror(errno);
    return facts;
  }
  if (!::isatty(fd.get())) {
    facts.kind = PortFacts::Kind::notTerminal;
    return facts;
  }
  facts.ownTerminal = isOwnTerminal(fd.get());
  int lines = 0;
  if (::ioctl(fd.get(), TIOCMGET, &lines) == 0) {
    facts.kind = PortFacts::Kind::serialPort;
    facts.carrier = (lines & TIOCM_CD) != 0;
  } else {
    facts.kind =
        isPseudoTerminal(fd.get()) ? PortFacts::Kind::pseudoTerminal : PortFacts::Kind::terminal;
    facts.carrier = farEndOpen(fd.get());
  }
  if (!facts.ownTerminal) keepDtrOnClose(fd.get());
  return facts;
}

}  // namespace door
