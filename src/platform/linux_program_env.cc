#include "platform/linux_program_env.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace door {
namespace {

volatile sig_atomic_t terminationSignalled = 0;
int wakePipe[2] = {-1, -1};
struct sigaction previousHup;
struct sigaction previousTerm;
struct sigaction previousPipe;

void onTerminationSignal(int) {
  const int savedErrno = errno;
  terminationSignalled = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

LinuxProgramEnv::LinuxProgramEnv(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no wake pipe");
  terminationSignalled = 0;
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  ::sigemptyset(&action.sa_mask);
  // Restarted calls keep slow reads and writes whole; poll is never
  // restarted, so a wait still ends at once.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGHUP, &action, &previousHup);
  ::sigaction(SIGTERM, &action, &previousTerm);
  // A vanished reader shows up as a failed write, not as death by signal.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe);
}

LinuxProgramEnv::~LinuxProgramEnv() {
  ::sigaction(SIGHUP, &previousHup, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
  ::sigaction(SIGPIPE, &previousPipe, nullptr);
  ::close(wakePipe[0]);
  ::close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
}

std::string LinuxProgramEnv::variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

bool LinuxProgramEnv::terminationRequested() {
  return terminationSignalled != 0;
}

int LinuxProgramEnv::wakeDescriptor() const {
  return wakePipe[0];
}

}  // namespace door
