#include "platform/linux_unsent_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/errors.h"
#include "platform/file_name_lookup.h"
#include "platform/monotonic_millis.h"

namespace door {
namespace {

// Far more requests than any door directory gathers; a file beyond it is
// no UNSENT.LOG the door wrote.
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;

[[noreturn]] void fail(int errnoValue) {
  throw RuntimeError(errorCodeFromErrno(errnoValue), kUnsentLogName);
}

// Tries the lock again and again, each pause longer, until the moment to
// give up: its holders keep it only for a write or a rename.
void lockBefore(int fd, std::int64_t giveUpAt) {
  for (int pause = 1;; pause = std::min(pause * 2, 50)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) fail(errno);
    const std::int64_t left = giveUpAt - monotonicMillis();
    if (left <= 0) throw RuntimeError(kPathFileAccessError, kUnsentLogName);
    ::poll(nullptr, 0, static_cast<int>(std::min<std::int64_t>(pause, left)));
  }
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string readAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno);
    if (bytes.size() + static_cast<std::size_t>(got) > kLargestFile) {
      throw RuntimeError(kOutOfMemory, kUnsentLogName);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// Lines end at LF, a CR before it dropped (the door writes CR LF, an
// editor may write LF); an empty line is no request.
std::vector<std::string> requestLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The new file beside the old one, with its owner and mode, renamed over
// it once it is whole on the disk. A leftover of a rewrite cut short is
// removed first, so nothing it leads to is written.
void replaceFile(const std::string& file, const struct stat& old, const std::string& bytes) {
  const std::string fresh = file + ".new";
  if (::unlink(fresh.c_str()) != 0 && errno != ENOENT) fail(errno);
  FileDescriptor out(
      ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.isOpen()) fail(errno);
  try {
    // Run by root for a BBS user's door, the file stays the user's.
    [[maybe_unused]] const int owned = ::fchown(out.get(), old.st_uid, old.st_gid);
    if (::fchmod(out.get(), old.st_mode & 07777) != 0) fail(errno);
    if (const int error = writeEveryByte(out.get(), bytes)) fail(error);
    if (::fsync(out.get()) != 0) fail(errno);
    if (out.reset() != 0) fail(errno);
    if (::rename(fresh.c_str(), file.c_str()) != 0) fail(errno);
  } catch (...) {
    ::unlink(fresh.c_str());
    throw;
  }
}

}  // namespace

LinuxUnsentLog::LinuxUnsentLog(std::string directory) : directory_(std::move(directory)) {}

std::string LinuxUnsentLog::path() const {
  return findIgnoringCase(directory_.empty() ? std::string(kUnsentLogName)
                                             : directory_ + "/" + kUnsentLogName);
}

// Read for a rewrite, the file is opened for writing as well: where flock
// is made of POSIX locks (NFS), a lock for one writer needs it.
LinuxUnsentLog::LockedFile LinuxUnsentLog::openLocked(int flags, IfMissing missing) const {
  const std::int64_t giveUpAt = monotonicMillis() + kLockWaitMillis;
  const bool create = missing == IfMissing::create;
  for (;;) {
    const std::string file = path();
    // Without blocking: a FIFO put there would hold the open.
    FileDescriptor fd(::open(
        file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0666));
    if (!fd.isOpen() && !create && errno == ENOENT) return {};
    if (!fd.isOpen()) fail(errno);
    struct stat held;
    if (::fstat(fd.get(), &held) != 0) fail(errno);
    if (!S_ISREG(held.st_mode)) throw RuntimeError(kPathFileAccessError, kUnsentLogName);
    lockBefore(fd.get(), giveUpAt);
    struct stat named;
    if (::lstat(file.c_str(), &named) == 0 && sameFile(held, named)) return {std::move(fd), file};
    // A rewrite put a new file in its place meanwhile: that one is it now.
    if (monotonicMillis() >= giveUpAt) throw RuntimeError(kPathFileAccessError, kUnsentLogName);
  }
}

void LinuxUnsentLog::appendRequest(const std::string& line) {
  const LockedFile file = openLocked(O_WRONLY | O_APPEND, IfMissing::create);
  // One write: a reader without the lock still never sees half a line.
  const std::string whole = line + "\r\n";
  ssize_t put;
  do {
    put = ::write(file.fd.get(), whole.data(), whole.size());
  } while (put < 0 && errno == EINTR);
  if (put < 0) fail(errno);
  if (static_cast<std::size_t>(put) != whole.size()) fail(ENOSPC);
}

std::vector<std::string> LinuxUnsentLog::requests() {
  const LockedFile file = openLocked(O_RDWR, IfMissing::giveNone);
  if (!file.fd.isOpen()) return {};
  return requestLines(readAll(file.fd.get()));
}

bool LinuxUnsentLog::takeOutRequest(const std::string& line) {
  const LockedFile file = openLocked(O_RDWR, IfMissing::giveNone);
  if (!file.fd.isOpen()) return false;
  std::vector<std::string> lines = requestLines(readAll(file.fd.get()));
  const auto found = std::find(lines.begin(), lines.end(), line);
  if (found == lines.end()) return false;
  lines.erase(found);
  std::string rest;
  for (const std::string& kept : lines) rest += kept + "\r\n";
  struct stat held;
  if (::fstat(file.fd.get(), &held) != 0) fail(errno);
  replaceFile(file.path, held, rest);
  return true;
}

bool LinuxUnsentLog::claimForResend() {
  if (resendClaim_.isOpen()) return true;
  FileDescriptor directory(
      ::open(directory_.empty() ? "." : directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.isOpen()) fail(errno);
  if (::flock(directory.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    fail(errno);
  }
  resendClaim_ = std::move(directory);
  return true;
}

}  // namespace door
