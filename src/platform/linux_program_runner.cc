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
#include <optional>

#include "device/cp437.h"
#include "device/utf8.h"
#include "platform/errors.h"
#include "platform/file_descriptor.h"
#include "platform/hang_up_grace.h"
#include "platform/monotonic_millis.h"

namespace door {
namespace {

// How often the caller's line is looked at while a program runs.
constexpr std::int64_t kCallerLookMillis = 1000;
std::int64_t hangUpGraceMillis(LinuxProgramEnv& program) {
  const int seconds = hangUpGraceSeconds(program.variable(kHangUpGraceVariable))
                          .value_or(kDefaultHangUpGraceSeconds);
  return std::int64_t{seconds} * 1000;
}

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

// Code page 437 for the log, control codes kept, so that the log can show
// them escaped where the console drops them.
std::string cp437KeepingControls(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char code = static_cast<unsigned char>(text[i]);
    if (code >= 32 && code != 127) continue;
    out += cp437FromUtf8(text.substr(start, i - start));
    out += text[i];
    start = i + 1;
  }
  return out + cp437FromUtf8(text.substr(start));
}

void drain(int fd) {
  char bytes[64];
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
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
//
// This is why the door forks by hand instead of using posix_spawn, which
// has POSIX_SPAWN_SETSID but no way to set PR_SET_PDEATHSIG in the child,
// nor to look at the parent once it is set.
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
  LinuxProgramEnv::restoreSignalsInChild();
  // A path with a '/' is run as it is, by its own "#!" line when it has one.
  ::execvp(argv[0], argv);
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(setup.execError, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

LinuxProgramRunner::LinuxProgramRunner(Console& console, LinuxProgramEnv& program)
    : console_(console), program_(program), hangUpGraceMillis_(hangUpGraceMillis(program)) {}

void LinuxProgramRunner::discardOutput() {
  discard_ = true;
}

ProgramEnd LinuxProgramRunner::runProgram(const ProgramRun& run) {
  const std::vector<std::string>& argv = run.argv;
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
  return waitForChild(child, outputRead.get(), run);
}

// Shows the child's output as it comes, in bounded pieces, until the child
// has ended and nothing more is waiting. An ending signal to the door
// other than a hang-up, or a hang-up the grace has run out on, sends
// SIGTERM to the child's whole process group; the group then has a short
// grace to finish (the child ended and the output closed by all who hold
// it), and SIGKILL ends whatever is left of it. The child is reaped only
// then, so the group's number cannot have passed to another.
ProgramEnd LinuxProgramRunner::waitForChild(int child, int outputFd, const ProgramRun& run) {
  const FileDescriptor exited = exitDescriptor(child);
  ::fcntl(outputFd, F_SETFL, O_NONBLOCK);
  partialCharacter_.clear();
  lineBegun_ = false;
  ProgramEnd end;
  bool outputOpen = true;
  bool childEnded = false;
  bool terminating = false;
  std::int64_t killAt = 0;
  std::optional<std::int64_t> hangUpAt;
  std::int64_t nextCallerLook = monotonicMillis() + kCallerLookMillis;
  char buffer[4096];
  for (;;) {
    const std::int64_t now = monotonicMillis();
    if (!terminating) {
      // The flag stays with the program; the pipe only wakes this wait.
      drain(program_.wakeDescriptor());
      const std::string_view signal = program_.endSignal();
      if (!hangUpAt && signal == kHangUpSignal) hangUpAt = now;
      if (!hangUpAt && run.callerGone && now >= nextCallerLook) {
        nextCallerLook = now + kCallerLookMillis;
        if (run.callerGone()) hangUpAt = now;
      }
      const bool graceOver = hangUpAt && now - *hangUpAt >= hangUpGraceMillis_;
      if ((!signal.empty() && signal != kHangUpSignal) || graceOver) {
        end.endedBy = graceOver ? "hang-up" : std::string(signal);
        ::kill(-child, SIGTERM);
        terminating = true;
        killAt = now + kTerminateGraceMillis;
      }
    }
    if (outputOpen) {
      const ssize_t got = ::read(outputFd, buffer, sizeof buffer);
      if (got > 0) {
        take(std::string_view(buffer, static_cast<std::size_t>(got)), run.linesKept, end);
        continue;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) outputOpen = false;
    }
    // A job the child leaves behind may hold the output for good: the
    // child's end is enough, unless the group is being ended.
    if (childEnded && (!terminating || !outputOpen)) break;
    // Without a descriptor for the child's end, the end of its output must do.
    if (!exited.isOpen() && !outputOpen) break;
    std::int64_t until = -1;
    const auto sooner = [&until](std::int64_t moment) {
      if (until < 0 || moment < until) until = moment;
    };
    if (terminating) {
      sooner(killAt);
    } else if (hangUpAt) {
      sooner(*hangUpAt + hangUpGraceMillis_);
    } else if (run.callerGone) {
      sooner(nextCallerLook);
    }
    int timeout = -1;
    if (until >= 0) {
      timeout = static_cast<int>(std::max<std::int64_t>(until - monotonicMillis(), 0));
      if (timeout == 0 && terminating) break;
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
  if (lineBegun_) takeLine({}, true, run.linesKept, end);
  end.exitStatus = reap(child);
  return end;
}

// Output is UTF-8 with LF line ends; a character split across two reads is
// kept until its rest comes. Each line goes to the console as it comes and
// is kept for the log up to the number asked for.
void LinuxProgramRunner::take(std::string_view bytes, std::size_t linesKept, ProgramEnd& end) {
  std::string text = std::move(partialCharacter_);
  text.append(bytes);
  const std::size_t tail = incompleteUtf8Tail(text);
  partialCharacter_ = text.substr(text.size() - tail);
  text.resize(text.size() - tail);

  std::size_t start = 0;
  const std::string_view all = text;
  for (std::size_t stop; (stop = text.find('\n', start)) != std::string::npos; start = stop + 1) {
    std::string_view line = all.substr(start, stop - start);
    if (!discard_) console_.localPrintLine(cp437FromUtf8(line));
    // A CR LF line end is one line end for the log.
    if (line.ends_with('\r')) line.remove_suffix(1);
    takeLine(cp437KeepingControls(line), true, linesKept, end);
  }
  if (start < text.size()) {
    const std::string_view rest = all.substr(start);
    if (!discard_) console_.localPrint(cp437FromUtf8(rest));
    takeLine(cp437KeepingControls(rest), false, linesKept, end);
  }
}

void LinuxProgramRunner::takeLine(std::string_view line, bool complete, std::size_t linesKept,
                                  ProgramEnd& end) {
  if (!lineBegun_) {
    if (end.outputLines.size() < linesKept) {
      end.outputLines.emplace_back();
    } else {
      ++end.linesLeftOut;
    }
  }
  const bool kept = end.linesLeftOut == 0 && !end.outputLines.empty();
  if (kept) {
    std::string& last = end.outputLines.back();
    const std::size_t room = kOutputLineLength - std::min(kOutputLineLength, last.size());
    last.append(line.substr(0, room));
  }
  lineBegun_ = !complete;
}

}  // namespace door
