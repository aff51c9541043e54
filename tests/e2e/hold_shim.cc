// Loaded into a door by LD_PRELOAD, it holds the door at one step of a
// restore request's hand-over, so that a test can signal it exactly there
// instead of guessing a moment. KVRN_HOLD names the step: "append" (the
// hand-off file opened to append the second answer), "delete" (the hand-off
// file deleted), "start" (the fork that starts the batch file). Once there,
// it writes HELD.TXT in the current directory and waits until a byte comes
// through the FIFO RELEASE.FIFO there; then the call goes on. It holds once.
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenCall = int (*)(const char*, int, ...);
using UnlinkCall = int (*)(const char*);
using ForkCall = pid_t (*)();

bool held = false;

bool holdsAt(const char* step) {
  const char* wanted = std::getenv("KVRN_HOLD");
  return !held && wanted != nullptr && std::strcmp(wanted, step) == 0;
}

bool isHandOffFile(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return ::strcasecmp(slash != nullptr ? slash + 1 : path, "PENDQ.DAT") == 0;
}

OpenCall realOpen() {
  static const auto call = reinterpret_cast<OpenCall>(::dlsym(RTLD_NEXT, "open"));
  return call;
}

void hold() {
  held = true;
  const int marker = realOpen()("HELD.TXT", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (marker >= 0) {
    [[maybe_unused]] const ssize_t put = ::write(marker, "held\n", 5);
    ::close(marker);
  }
  int release;
  while ((release = realOpen()("RELEASE.FIFO", O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  char byte;
  while (release >= 0 && ::read(release, &byte, 1) < 0 && errno == EINTR) {
  }
  if (release >= 0) ::close(release);
}

mode_t modeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// open and open64 alike: the hand-off file opened to append is a step.
int openHolding(const char* path, int flags, mode_t mode) {
  if ((flags & O_APPEND) != 0 && isHandOffFile(path) && holdsAt("append")) hold();
  return realOpen()(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openHolding(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openHolding(path, flags, mode);
}

extern "C" int unlink(const char* path) {
  static const auto real = reinterpret_cast<UnlinkCall>(::dlsym(RTLD_NEXT, "unlink"));
  if (isHandOffFile(path) && holdsAt("delete")) hold();
  return real(path);
}

extern "C" pid_t fork() {
  static const auto real = reinterpret_cast<ForkCall>(::dlsym(RTLD_NEXT, "fork"));
  if (holdsAt("start")) hold();
  return real();
}
