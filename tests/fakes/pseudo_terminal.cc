#include "fakes/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace door::fakes {

namespace {

// Long enough for a loaded machine; a healthy far end waits a fraction of it.
constexpr int kPatienceMillis = 20000;

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  std::array<char, 128> path{};
  if (::ptsname_r(master_, path.data(), path.size()) != 0) {
    throw std::runtime_error("pseudo-terminal without a name");
  }
  slavePath_ = path.data();
  slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open " + slavePath_);
  // The far end is read by poll; a read must never block the reader.
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  closeSlave();
  closeMaster();
}

void PseudoTerminal::send(std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd entry{master_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, kPatienceMillis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) throw std::runtime_error("the far end of the pseudo-terminal is not read");
    const ssize_t put = ::write(master_, bytes.data(), bytes.size());
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (put < 0) throw std::runtime_error("write to a pseudo-terminal failed");
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::string PseudoTerminal::receive(std::size_t count) {
  std::string got;
  char buffer[4096];
  while (got.size() < count) {
    pollfd entry{master_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void PseudoTerminal::setWindowSize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(slave_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

termios PseudoTerminal::settings() const {
  termios result{};
  if (::tcgetattr(slave_, &result) != 0) throw std::runtime_error("tcgetattr failed");
  return result;
}

void PseudoTerminal::makeRaw() {
  termios raw = settings();
  ::cfmakeraw(&raw);
  if (::tcsetattr(slave_, TCSANOW, &raw) != 0) throw std::runtime_error("tcsetattr failed");
}

void PseudoTerminal::closeMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PseudoTerminal::closeSlave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

}  // namespace door::fakes
