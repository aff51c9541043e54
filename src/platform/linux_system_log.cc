#include "platform/linux_system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace door {
namespace {

// The time as syslog(3) gives it, "Jan  3 09:47:34", in English whatever
// the locale.
std::string syslogTime() {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return "Jan  1 00:00:00";
  char text[32];
  std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

FileDescriptor connectedSocket(const std::string& path, int type) {
  FileDescriptor socket(::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.isOpen()) return socket;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path, path.data(), path.size());
  // A stream receiver may not take the connection at once; it still counts
  // as there, and its first message goes when it has.
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS && errno != EAGAIN) {
    return {};
  }
  return socket;
}

}  // namespace

LinuxSystemLog::LinuxSystemLog(std::string programName, std::string socketPath)
    : ident_(std::move(programName)), socketPath_(std::move(socketPath)) {}

// The socket is opened with the first message, and never for a visit that
// has nothing to report.
bool LinuxSystemLog::connected() {
  if (socket_.isOpen()) return true;
  socket_ = connectedSocket(socketPath_, SOCK_DGRAM);
  stream_ = false;
  if (socket_.isOpen() || errno != EPROTOTYPE) return socket_.isOpen();
  socket_ = connectedSocket(socketPath_, SOCK_STREAM);
  stream_ = true;
  return socket_.isOpen();
}

bool LinuxSystemLog::sendNow(int priority, std::string_view text) {
  std::string message = "<" + std::to_string(LOG_USER | priority) + ">" + syslogTime() + " " +
                        ident_ + "[" + std::to_string(::getpid()) + "]: ";
  message += text;
  if (stream_) message += '\0';
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!connected()) return false;
    ssize_t sent;
    do {
      sent = ::send(socket_.get(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(message.size())) return true;
    const int fault = sent < 0 ? errno : 0;
    // A full receiver keeps its socket; a stream with half a message in it
    // cannot take the next one.
    if (fault == EAGAIN) return false;
    socket_.reset();
    // The receiver started again since: one more try on a new socket.
    if (fault != ECONNREFUSED && fault != ENOTCONN && fault != ECONNRESET && fault != EPIPE) {
      return false;
    }
  }
  return false;
}

void LinuxSystemLog::report(Priority priority, std::string_view message) {
  const int level = priority == Priority::error ? LOG_ERR : LOG_WARNING;
  if (dropped_ > 0) {
    const std::string note = std::to_string(dropped_) + (dropped_ == 1 ? " message" : " messages") +
                             " before this one not taken by the system log (not reading)";
    if (!sendNow(LOG_WARNING, note)) {
      ++dropped_;
      return;
    }
    dropped_ = 0;
  }
  if (!sendNow(level, message)) ++dropped_;
}

}  // namespace door
