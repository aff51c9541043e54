#include "e2e/private_mounts.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace door::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kDevLog[] = "/dev/log";

}  // namespace

PrivateMounts::PrivateMounts() {
  if (::unshare(CLONE_NEWNS) != 0) {
    failure_ = std::string("no mount namespace: ") + std::strerror(errno);
    return;
  }
  // Nothing mounted here may reach the namespace this one came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    failure_ = std::string("mounts not made private: ") + std::strerror(errno);
  }
}

PrivateMounts::~PrivateMounts() {
  if (logSocket_ >= 0) ::close(logSocket_);
  for (auto at = mounted_.rbegin(); at != mounted_.rend(); ++at) ::umount2(at->c_str(), MNT_DETACH);
}

bool PrivateMounts::mount(const char* source, const std::string& target, const char* type,
                          unsigned long flags, const char* data) {
  if (failure_) return false;
  if (::mount(source, target.c_str(), type, flags, data) != 0) {
    failure_ = "cannot mount " + target + ": " + std::strerror(errno);
    return false;
  }
  if ((flags & (MS_REMOUNT | MS_MOVE)) == 0) mounted_.push_back(target);
  return true;
}

bool PrivateMounts::smallFilesystem(const std::string& directory, std::size_t bytes) {
  const std::string size = "size=" + std::to_string(bytes);
  return mount("tmpfs", directory, "tmpfs", 0, size.c_str());
}

bool PrivateMounts::readOnly(const std::string& directory) {
  return mount(directory.c_str(), directory, nullptr, MS_BIND) &&
         mount(nullptr, directory, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY);
}

// A machine without a system log has no /dev/log to mount over: /dev gets
// a writable layer of this namespace's own (its pseudo-terminals kept),
// and the file is made there.
bool PrivateMounts::makeDevLog() {
  std::error_code error;
  if (fs::symlink_status(kDevLog, error).type() != fs::file_type::not_found) return true;
  const fs::path layer = scratch_.path() / "dev-layer";
  for (const char* part : {"upper", "work", "pts"}) fs::create_directories(layer / part);
  if (!mount("/dev/pts", (layer / "pts").string(), nullptr, MS_BIND)) return false;
  const std::string options = "lowerdir=/dev,upperdir=" + (layer / "upper").string() +
                              ",workdir=" + (layer / "work").string();
  if (!mount("overlay", "/dev", "overlay", 0, options.c_str())) return false;
  if (!mount((layer / "pts").string().c_str(), "/dev/pts", nullptr, MS_MOVE)) return false;
  mounted_.push_back("/dev/pts");
  std::ofstream(kDevLog).flush();
  return fs::exists(kDevLog, error);
}

int PrivateMounts::systemLogSocket() {
  if (failure_) return -1;
  const std::string path = (scratch_.path() / "log.sock").string();
  logSocket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (logSocket_ < 0 ||
      ::bind(logSocket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    failure_ = std::string("no scratch socket: ") + std::strerror(errno);
    return -1;
  }
  // Where /dev/log is a link, the mount covers what it leads to.
  if (!makeDevLog() || !mount(path.c_str(), kDevLog, nullptr, MS_BIND)) return -1;
  return logSocket_;
}

std::vector<std::string> systemLogMessages(int socket, const std::string& awaited) {
  std::vector<std::string> messages;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    char buffer[4096];
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got >= 0) {
      messages.emplace_back(buffer, static_cast<std::size_t>(got));
      continue;
    }
    for (const std::string& message : messages) {
      if (message.find(awaited) != std::string::npos) return messages;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) return messages;
    pollfd entry{socket, POLLIN, 0};
    ::poll(&entry, 1, static_cast<int>(left.count()));
  }
}

}  // namespace door::e2e
