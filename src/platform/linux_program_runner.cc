#include "platform/linux_program_runner.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/file_descriptor.h"
#include "platform/monotonic_millis.h"
#include "platform/utf8.h"

namespace door {
namespace {

// How long a program told to end by SIGTERM has before SIGKILL.
constexpr std::int64_t kGraceMillis = 2000;

// Readable once the child has ended, so that a background job left holding
// the output pipe cannot keep the door waiting.
FileDescriptor exitDescriptor(pid_t child) {
  return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
}

int reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

struct ChildSetup {
  pid_t parent;
  int input;
  int output;
  int execError;  // gets errno when exec fails
};

// Runs in the child between fork and exec: system calls only. A session of
// its own leaves it without a controlling terminal, so /dev/tty cannot be
// opened, and makes it the leader of a process group the door can end as a
// whole. The door's death is passed on as SIGTERM; a door that died before
// that was set up is not waited for.
[[noreturn]] void startChild(const ChildSetup& setup, char* const* argv) {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != setup.parent) ::_exit(127);
  ::dup2(setup.input, STDIN_FILENO);
  ::dup2(setup.output, STDOUT_FILENO);
  ::dup2(setup.output, STDERR_FILENO);
  // The door opens everything close-on-exec; this also covers whatever it
  // was started with.
  ::syscall(SYS_close_range, 3, ~0U, CLOSE_RANGE_CLOEXEC);
  // The door ignores SIGPIPE and catches SIGHUP and SIGTERM; exec would
  // keep the ignored one ignored.
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal : {SIGPIPE, SIGHUP, SIGTERM}) ::signal(signal, SIG_DFL);
  ::execvp(argv[0], argv);
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(setup.execError, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

LinuxProgramRunner::LinuxProgramRunner(Console& console, LinuxProgramEnv& program)
    : console_(console), program_(program) {}

void LinuxProgramRunner::discardOutput() {
  discard_ = true;
}

int LinuxProgramRunner::runProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) throw RuntimeError(kIllegalFunctionCall);
  std::vector<std::string> strings = argv;
  std::vector<char*> pointers;
  for (std::string& argument : strings) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  const FileDescriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int output[2];
  int execError[2];
  if (!input.isOpen() || ::pipe2(output, O_CLOEXEC) != 0) {
    throw RuntimeError(errorCodeFromErrno(errno), argv[0]);
  }
  const FileDescriptor outputRead(output[0]);
  FileDescriptor outputWrite(output[1]);
  if (::pipe2(execError, O_CLOEXEC) != 0) throw RuntimeError(errorCodeFromErrno(errno), argv[0]);
  const FileDescriptor execErrorRead(execError[0]);
  FileDescriptor execErrorWrite(execError[1]);

  const ChildSetup setup{::getpid(), input.get(), outputWrite.get(), execErrorWrite.get()};
  const pid_t child = ::fork();
  if (child < 0) throw RuntimeError(errorCodeFromErrno(errno), argv[0]);
  if (child == 0) startChild(setup, pointers.data());
  outputWrite.reset();
  execErrorWrite.reset();

  int error = 0;
  ssize_t got;
  while ((got = ::read(execErrorRead.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof error)) {
    reap(child);
    throw RuntimeError(errorCodeFromErrno(error), argv[0]);
  }
  return waitForChild(child, outputRead.get());
}

// Shows the child's output as it comes, in bounded pieces, until the child
// has ended and nothing more is waiting. A termination signal meanwhile
// sends SIGTERM to the child's whole process group; the group then has the
// grace to finish (the child ended and the output closed by all who hold
// it), and SIGKILL ends whatever is left of it. The child is reaped only
// then, so the group's number cannot have passed to another.
int LinuxProgramRunner::waitForChild(int child, int outputFd) {
  const FileDescriptor exited = exitDescriptor(child);
  ::fcntl(outputFd, F_SETFL, O_NONBLOCK);
  partialCharacter_.clear();
  bool outputOpen = true;
  bool childEnded = false;
  bool terminating = false;
  std::int64_t killAt = 0;
  char buffer[4096];
  for (;;) {
    if (!terminating && program_.terminationRequested()) {
      ::kill(-child, SIGTERM);
      terminating = true;
      killAt = monotonicMillis() + kGraceMillis;
    }
    if (outputOpen) {
      const ssize_t got = ::read(outputFd, buffer, sizeof buffer);
      if (got > 0) {
        show(std::string_view(buffer, static_cast<std::size_t>(got)));
        continue;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) outputOpen = false;
    }
    // A job the child leaves behind may hold the output for good: the
    // child's end is enough, unless the group is being ended.
    if (childEnded && (!terminating || !outputOpen)) break;
    // Without a descriptor for the child's end, the end of its output must do.
    if (!exited.isOpen() && !outputOpen) break;
    int timeout = -1;
    if (terminating) {
      timeout = static_cast<int>(std::max<std::int64_t>(killAt - monotonicMillis(), 0));
      if (timeout == 0) break;
    }
    pollfd entries[3];
    nfds_t count = 0;
    if (outputOpen) entries[count++] = {outputFd, POLLIN, 0};
    const nfds_t exitAt = count;
    const bool watchExit = exited.isOpen() && !childEnded;
    if (watchExit) entries[count++] = {exited.get(), POLLIN, 0};
    // Once the group is being ended the signal has done its part.
    if (!terminating) entries[count++] = {program_.wakeDescriptor(), POLLIN, 0};
    if (::poll(entries, count, timeout) < 0 && errno != EINTR) break;
    if (watchExit && (entries[exitAt].revents & POLLIN) != 0) childEnded = true;
  }
  if (terminating) ::kill(-child, SIGKILL);
  return reap(child);
}

// Output is UTF-8 with LF line ends; a character split across two reads is
// kept until its rest comes.
void LinuxProgramRunner::show(std::string_view bytes) {
  if (discard_) return;
  std::string text = std::move(partialCharacter_);
  text.append(bytes);
  const std::size_t tail = incompleteUtf8Tail(text);
  partialCharacter_ = text.substr(text.size() - tail);
  text.resize(text.size() - tail);

  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    console_.localPrintLine(cp437FromUtf8(std::string_view(text).substr(start, end - start)));
  }
  if (start < text.size()) console_.localPrint(cp437FromUtf8(std::string_view(text).substr(start)));
}

}  // namespace door
