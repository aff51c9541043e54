#include "platform/linux_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/file_descriptor.h"
#include "platform/file_name_lookup.h"

namespace door {
namespace {

// A missing directory in front of the name is a missing path, not a
// missing file.
int errorFor(int errnoValue, const std::string& path) {
  if (errnoValue != ENOENT) return errorCodeFromErrno(errnoValue);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return kFileNotFound;
  struct stat status;
  const std::string directory = path.substr(0, slash);
  return ::stat(directory.c_str(), &status) == 0 ? kFileNotFound : kPathNotFound;
}

[[noreturn]] void fail(const std::string& name, const std::string& path) {
  throw RuntimeError(errorFor(errno, path), name);
}

// The files the door writes are its own: it never writes through a
// symbolic link (another user's link to a file of the operator's), so a
// link there is a file that cannot be written (O_NOFOLLOW, error 75).
constexpr int kOwnFile = O_NOFOLLOW;

// Opens without blocking (a FIFO with no writer would hang the door), then
// refuses anything that is neither a regular file nor, where the door only
// writes or reads one record, a character device: a directory opens but
// cannot be read as a file, and a text read from a device such as
// /dev/zero or a terminal would never end.
enum class Devices { refused, allowed };
FileDescriptor openFile(const std::string& name, int flags, Devices devices) {
  const std::string path = findIgnoringCase(name);
  FileDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!fd.isOpen()) fail(name, path);
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) fail(name, path);
  if (!S_ISREG(status.st_mode) && !(devices == Devices::allowed && S_ISCHR(status.st_mode))) {
    throw RuntimeError(kPathFileAccessError, name);
  }
  // F_SETFL keeps O_APPEND only if it is passed again.
  if (::fcntl(fd.get(), F_SETFL, flags & O_APPEND) != 0) fail(name, path);
  return fd;
}

class LinuxInputFile : public InputFile {
 public:
  LinuxInputFile(FileDescriptor fd, std::string name)
      : fd_(std::move(fd)), name_(std::move(name)) {}

  std::size_t readSome(std::span<char> buffer) override {
    for (;;) {
      const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw RuntimeError(errorCodeFromErrno(errno), name_);
    }
  }

 private:
  FileDescriptor fd_;
  std::string name_;
};

class LinuxOutputFile : public OutputFile {
 public:
  LinuxOutputFile(FileDescriptor fd, std::string name)
      : fd_(std::move(fd)), name_(std::move(name)) {}

  void write(std::string_view bytes) override {
    if (!fd_.isOpen()) throw RuntimeError(kBadFileNumber, name_);
    if (const int error = writeEveryByte(fd_.get(), bytes)) {
      throw RuntimeError(errorCodeFromErrno(error), name_);
    }
  }

  // A delayed write error (a full disk on a network file system) shows up
  // only here.
  void close() override {
    if (fd_.reset() != 0) throw RuntimeError(errorCodeFromErrno(errno), name_);
  }

 private:
  FileDescriptor fd_;
  std::string name_;
};

}  // namespace

std::unique_ptr<InputFile> LinuxFiles::openForReading(const std::string& name) {
  return std::make_unique<LinuxInputFile>(openFile(name, O_RDONLY, Devices::refused), name);
}

std::unique_ptr<OutputFile> LinuxFiles::openForWriting(const std::string& name) {
  return std::make_unique<LinuxOutputFile>(
      openFile(name, O_WRONLY | O_CREAT | O_TRUNC | kOwnFile, Devices::allowed), name);
}

std::unique_ptr<OutputFile> LinuxFiles::openForAppending(const std::string& name) {
  return std::make_unique<LinuxOutputFile>(
      openFile(name, O_WRONLY | O_CREAT | O_APPEND | kOwnFile, Devices::allowed), name);
}

DropRecordBytes LinuxFiles::readRecord(const std::string& name, int n) {
  if (n < 1) throw RuntimeError(kBadFileNumber, name);
  DropRecordBytes record{};
  FileDescriptor fd;
  try {
    // Only read: a record the BBS leaves read-only (another user's 0444
    // file) is read all the same.
    fd = openFile(name, O_RDONLY, Devices::allowed);
  } catch (const RuntimeError& error) {
    if (error.code() != kFileNotFound) throw;
    openFile(name, O_WRONLY | O_CREAT, Devices::allowed);
    return record;
  }
  const off_t start = static_cast<off_t>(n - 1) * static_cast<off_t>(record.size());
  std::size_t got = 0;
  while (got < record.size()) {
    const ssize_t part = ::pread(fd.get(), record.data() + got, record.size() - got,
                                 start + static_cast<off_t>(got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) throw RuntimeError(errorCodeFromErrno(errno), name);
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return record;
}

std::optional<std::string> LinuxFiles::findFile(const std::string& name) {
  const std::string path = findIgnoringCase(name);
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return path;
}

std::string LinuxFiles::directoryName() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? "." : here.string();
}

void LinuxFiles::remove(const std::string& name) {
  const std::string path = findIgnoringCase(name);
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
  // A read-only file system refuses before it looks for the name: a file
  // that is not there is still gone.
  const int refused = errno;
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT) return;
  errno = refused;
  fail(name, path);
}

}  // namespace door
