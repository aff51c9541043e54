#include "platform/linux_program_env.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace door {
namespace {

struct EndingSignal {
  int number;
  const char* name;
};

// Each of these, sent to the door, ends the visit in order: the terminal
// given back, the link closed with DTR up, a batch file's group ended.
constexpr EndingSignal kEndingSignals[] = {
    {SIGHUP, "SIGHUP"},   {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
    {SIGALRM, "SIGALRM"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
};
constexpr std::size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

volatile sig_atomic_t endSignalNumber = 0;
int wakePipe[2] = {-1, -1};
struct sigaction previous[kEndingSignalCount];
struct sigaction previousPipe;

// The handler runs with every ending signal blocked, so two of them cannot
// race for the number.
void onEndingSignal(int signal) {
  const int savedErrno = errno;
  if (endSignalNumber == 0 || endSignalNumber == SIGHUP) endSignalNumber = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

LinuxProgramEnv::LinuxProgramEnv(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no wake pipe");
  endSignalNumber = 0;
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  ::sigemptyset(&action.sa_mask);
  for (const EndingSignal& s : kEndingSignals) ::sigaddset(&action.sa_mask, s.number);
  // Restarted calls keep slow reads and writes whole; poll is never
  // restarted, so a wait still ends at once.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    ::sigaction(kEndingSignals[i].number, &action, &previous[i]);
  }
  // A vanished reader shows up as a failed write, not as death by signal.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe);
}

LinuxProgramEnv::~LinuxProgramEnv() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    ::sigaction(kEndingSignals[i].number, &previous[i], nullptr);
  }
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
  return endSignalNumber != 0;
}

std::string_view LinuxProgramEnv::endSignal() {
  const int number = endSignalNumber;
  for (const EndingSignal& s : kEndingSignals) {
    if (s.number == number) return s.name;
  }
  return {};
}

int LinuxProgramEnv::wakeDescriptor() const {
  return wakePipe[0];
}

void LinuxProgramEnv::startAfreshInChild() {
  sigset_t ending;
  ::sigemptyset(&ending);
  for (const EndingSignal& s : kEndingSignals) ::sigaddset(&ending, s.number);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  ::close(wakePipe[0]);
  ::close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
  [[maybe_unused]] const int made = ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK);
  endSignalNumber = 0;
  ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

void LinuxProgramEnv::restoreSignalsInChild() {
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const EndingSignal& s : kEndingSignals) ::signal(s.number, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
}

}  // namespace door
