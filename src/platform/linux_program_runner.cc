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
#include <string>
#include <vector>

#include "device/cp437.h"
#include "device/utf8.h"
#include "platform/errors.h"
#include "platform/file_descriptor.h"
#include "platform/hang_up_grace.h"
#include "platform/monotonic_millis.h"

namespace door {
namespace {

// How often the caller's line is looked at while a program runs: a line
// closed without a SIGHUP gives the node back as soon.
constexpr std::int64_t kCallerLookMillis = 100;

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

// The exit status, or 128 plus the signal that ended the child; whether a
// signal did.
int reap(pid_t child, bool* bySignal = nullptr) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  if (bySignal != nullptr) *bySignal = WIFSIGNALED(status);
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
// opened, and makes it the leader of a process group the keeper can end as
// a whole. The keeper's death is passed on as SIGTERM, so that no program
// runs on unwatched; a keeper that died before that was set up is not
// waited for.
//
// This is why the keeper forks by hand instead of using posix_spawn, which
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

// What the keeper tells the door, on the report pipe: one kind letter,
// then the payload as a field (its length in decimal, ':', the bytes).
constexpr char kStarted = 'S';     // the program runs
constexpr char kNotStarted = 'F';  // it could not start: errno
constexpr char kEnded = 'E';       // its end
// What the door tells the keeper, on the control pipe: it has the report
// and takes it from here, or it goes now (and why).
constexpr char kTaken = 'A';
constexpr char kLeaving = 'L';
// Or, for a program nobody waits for, that it is to be ended now (and why).
constexpr char kEndNow = 'T';
// No report the keeper sends is longer: twenty lines of 200 characters
// and a little besides.
constexpr std::size_t kLongestReport = 64 * 1024;

void appendField(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += ':';
  out.append(field);
}

// Takes one field off the front of the text; nothing when it is not whole.
std::optional<std::string> takeField(std::string_view& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 9) return std::nullopt;
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + colon, length);
  if (error != std::errc() || end != text.data() + colon) return std::nullopt;
  if (text.size() - colon - 1 < length) return std::nullopt;
  std::string field(text.substr(colon + 1, length));
  text.remove_prefix(colon + 1 + length);
  return field;
}

std::string frame(char kind, std::string_view payload) {
  std::string out(1, kind);
  appendField(out, payload);
  return out;
}

std::string encodedEnd(const ProgramEnd& end) {
  std::string out;
  appendField(out, std::to_string(end.exitStatus));
  appendField(out, end.endedBy);
  appendField(out, std::to_string(end.linesLeftOut));
  for (const std::string& line : end.outputLines) appendField(out, line);
  return out;
}

int numberIn(const std::optional<std::string>& field) {
  int number = 0;
  if (field) std::from_chars(field->data(), field->data() + field->size(), number);
  return number;
}

ProgramEnd decodedEnd(std::string_view text) {
  ProgramEnd end;
  end.exitStatus = numberIn(takeField(text));
  end.endedBy = takeField(text).value_or("");
  end.linesLeftOut = static_cast<std::size_t>(std::max(numberIn(takeField(text)), 0));
  while (std::optional<std::string> line = takeField(text)) end.outputLines.push_back(*line);
  return end;
}

// Writes all the bytes, waiting as need be; false when the reader has gone.
bool writeAll(int fd, std::string_view bytes) {
  return writeEveryByte(fd, bytes) == 0;
}

// Whether a read on a descriptor waits for bytes or returns at once.
enum class Reads { wait, returnAtOnce };

void setBlocking(int fd, Reads reads) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, reads == Reads::wait ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// Closes every descriptor of the process but the ones kept.
void closeAllBut(std::vector<int> kept) {
  std::sort(kept.begin(), kept.end());
  unsigned from = 0;
  for (const int fd : kept) {
    if (fd < 0 || static_cast<unsigned>(fd) < from) continue;
    if (static_cast<unsigned>(fd) > from) {
      ::syscall(SYS_close_range, from, static_cast<unsigned>(fd) - 1, 0);
    }
    from = static_cast<unsigned>(fd) + 1;
  }
  ::syscall(SYS_close_range, from, ~0U, 0);
}

// The keeper shows as "KVRN2 keeper" in ps and top.
void nameKeeper() {
  char name[17] = {};
  ::prctl(PR_GET_NAME, name);
  std::string named = std::string(name).substr(0, 8) + " keeper";
  ::prctl(PR_SET_NAME, named.c_str());
}

}  // namespace

struct LinuxProgramRunner::KeeperEnds {
  std::vector<std::string> argv;
  FileDescriptor control;  // read: the door's word, or its end
  FileDescriptor report;   // written: started, not started, ended
  FileDescriptor console;  // written: the program's output, as it comes
};

LinuxProgramRunner::LinuxProgramRunner(Console& console, LinuxProgramEnv& program)
    : console_(console), program_(program), hangUpGraceMillis_(hangUpGraceMillis(program)) {}

void LinuxProgramRunner::discardOutput() {
  discard_ = true;
}

void LinuxProgramRunner::keepForReports(std::function<std::vector<int>()> descriptors) {
  keptForReports_ = std::move(descriptors);
}

ProgramEnd LinuxProgramRunner::runProgram(const ProgramRun& run) {
  if (run.argv.empty()) throw RuntimeError(kIllegalFunctionCall);
  int control[2];
  int report[2];
  int console[2];
  if (::pipe2(control, O_CLOEXEC) != 0) throw RuntimeError(errorCodeFromErrno(errno), run.argv[0]);
  FileDescriptor controlRead(control[0]);
  FileDescriptor controlWrite(control[1]);
  if (::pipe2(report, O_CLOEXEC) != 0) throw RuntimeError(errorCodeFromErrno(errno), run.argv[0]);
  FileDescriptor reportRead(report[0]);
  FileDescriptor reportWrite(report[1]);
  if (::pipe2(console, O_CLOEXEC) != 0) throw RuntimeError(errorCodeFromErrno(errno), run.argv[0]);
  FileDescriptor consoleRead(console[0]);
  FileDescriptor consoleWrite(console[1]);

  // Forked twice: the first child makes a session and is gone at once, so
  // the keeper is in no group or session of the door's (the BBS ending
  // those does not reach it), can never take a controlling terminal, and
  // is nobody's child the door or the BBS waits for.
  const pid_t first = ::fork();
  if (first < 0) throw RuntimeError(errorCodeFromErrno(errno), run.argv[0]);
  if (first == 0) {
    ::setsid();
    const pid_t keeper = ::fork();
    if (keeper != 0) ::_exit(keeper < 0 ? 1 : 0);
    KeeperEnds ends{run.argv, std::move(controlRead), std::move(reportWrite),
                    std::move(consoleWrite)};
    keep(run, ends);
  }
  reap(first);
  controlRead.reset();
  reportWrite.reset();
  consoleWrite.reset();
  return waitForKeeper(run, std::move(controlWrite), std::move(reportRead), std::move(consoleRead));
}

// The door's side: shows the program's output as it comes, and takes its
// end from the keeper. An ending signal, the caller gone or leaveAtOnce
// end the wait at once: the keeper is told the door goes (and why), and
// the program goes on without it.
ProgramEnd LinuxProgramRunner::waitForKeeper(const ProgramRun& run, FileDescriptor control,
                                             FileDescriptor report, FileDescriptor console) {
  setBlocking(report.get(), Reads::returnAtOnce);
  setBlocking(console.get(), Reads::returnAtOnce);
  partialCharacter_.clear();
  lineBegun_ = false;
  ProgramEnd shown;  // the console's lines, counted and not kept
  const auto show = [&](int fd) {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
      take(std::string_view(buffer, static_cast<std::size_t>(got)), 0, shown);
    }
  };
  std::string reports;
  bool reportOpen = true;
  bool started = false;
  bool endAsked = false;
  std::int64_t nextCallerLook = monotonicMillis() + kCallerLookMillis;
  for (;;) {
    show(console.get());
    char buffer[4096];
    ssize_t got = -1;
    // On the door's way out the program's end is the keeper's to report,
    // however soon it comes: a start that failed at once is no error here.
    while (reportOpen && !run.leaveAtOnce &&
           (got = ::read(report.get(), buffer, sizeof buffer)) != 0) {
      if (got < 0) {
        if (errno != EAGAIN && errno != EINTR) reportOpen = false;
        if (errno == EAGAIN) break;
        continue;
      }
      reports.append(buffer, static_cast<std::size_t>(got));
      if (reports.size() > kLongestReport) reportOpen = false;
    }
    if (got == 0) reportOpen = false;
    for (;;) {
      if (reports.empty()) break;
      const char kind = reports[0];
      std::string_view rest = std::string_view(reports).substr(1);
      const std::optional<std::string> payload = takeField(rest);
      if (!payload) break;
      reports.erase(0, reports.size() - rest.size());
      if (kind == kStarted) {
        started = true;
        continue;
      }
      if (kind != kNotStarted && kind != kEnded) continue;
      // The keeper hears that the door has its end, and leaves the
      // reporting to it.
      show(console.get());
      const char taken = kTaken;
      writeAll(control.get(), std::string_view(&taken, 1));
      if (lineBegun_) takeLine({}, OutputLine::ended, 0, shown);
      if (kind == kNotStarted) {
        throw RuntimeError(errorCodeFromErrno(numberIn(payload)), run.argv[0]);
      }
      return decodedEnd(*payload);
    }
    if (!reportOpen) {
      // The keeper is gone without a word (killed): what it held is not
      // known to have run.
      if (!started) throw RuntimeError(kDeviceUnavailable, run.argv[0]);
      ProgramEnd lost;
      lost.exitStatus = 128 + SIGKILL;
      lost.endedBy = "the keeper's end";
      return lost;
    }

    // The flag stays with the program; the pipe only wakes this wait.
    drain(program_.wakeDescriptor());
    const std::string_view signal = program_.endSignal();
    const std::int64_t now = monotonicMillis();
    bool callerGone = false;
    if (signal.empty() && run.callerGone && now >= nextCallerLook) {
      nextCallerLook = now + kCallerLookMillis;
      callerGone = run.callerGone();
    }
    // Where nobody waits for the program there is no visit to give back:
    // the program is ended as the door was.
    if (run.graceAtOnce && !signal.empty()) {
      if (!endAsked) writeAll(control.get(), std::string(1, kEndNow) + std::string(signal));
      endAsked = true;
    } else if (run.leaveAtOnce || !signal.empty() || callerGone) {
      std::string why = "the door's end";
      if (signal == kHangUpSignal || callerGone) {
        why = "hang-up";
      } else if (!signal.empty()) {
        why = std::string(signal);
      }
      writeAll(control.get(), std::string(1, kLeaving) + why);
      if (lineBegun_) takeLine({}, OutputLine::ended, 0, shown);
      leftKeeper_ = std::move(control);
      ProgramEnd goesOn;
      goesOn.goesOn = true;
      return goesOn;
    }
    int timeout = -1;
    if (run.callerGone) {
      timeout = static_cast<int>(std::max<std::int64_t>(nextCallerLook - monotonicMillis(), 0));
    }
    pollfd entries[3] = {{console.get(), POLLIN, 0},
                         {report.get(), POLLIN, 0},
                         {program_.wakeDescriptor(), POLLIN, 0}};
    if (::poll(entries, 3, timeout) < 0 && errno != EINTR) {
      throw RuntimeError(errorCodeFromErrno(errno), run.argv[0]);
    }
  }
}

// The keeper: starts the program, passes its output on to the door while
// the door is there, and keeps its end. With the door gone (its word that
// it goes, or its end closing the control pipe) the grace runs; an ending
// signal to the keeper itself ends the program's group at once. The end
// goes to the door if the door takes it, else to endAfterDoor once the
// door has gone. Never returns.
void LinuxProgramRunner::keep(const ProgramRun& run, KeeperEnds& ends) {
  nameKeeper();
  // Nothing of the door's stays open here but its logs: no terminal, no
  // caller's line, no pipe of the BBS's that waits for the door's end.
  const int nothing = ::open("/dev/null", O_RDWR);
  if (nothing >= 0) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(nothing, fd);
  }
  std::vector<int> kept = {STDIN_FILENO,       STDOUT_FILENO,     STDERR_FILENO,
                           ends.control.get(), ends.report.get(), ends.console.get()};
  if (keptForReports_) {
    for (const int fd : keptForReports_()) kept.push_back(fd);
  }
  closeAllBut(kept);
  LinuxProgramEnv::startAfreshInChild();
  discard_ = true;
  partialCharacter_.clear();
  lineBegun_ = false;

  std::vector<std::string> strings = ends.argv;
  std::vector<char*> pointers;
  for (std::string& argument : strings) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  ProgramEnd end;
  // The moment the grace counts from: the door's going, or the start for
  // a program nobody waits for.
  std::optional<std::int64_t> graceFrom;
  bool doorGone = false;   // it said it goes, or it has ended
  bool doorEnded = false;  // its end closed the control pipe
  std::string doorWent = "the door's end";
  std::string endAsked;  // the signal the door was ended by, while it waits
  std::int64_t doorGoneAt = 0;
  // Reads what the door says; true when it has taken the report.
  const auto hearDoor = [&](Reads reads) {
    char said[128];
    setBlocking(ends.control.get(), reads);
    const ssize_t got = ::read(ends.control.get(), said, sizeof said);
    if (got < 0) return false;
    if (got == 0) {
      doorEnded = true;
    } else if (said[0] == kTaken) {
      return true;
    } else if (said[0] == kEndNow) {
      endAsked = std::string(said + 1, static_cast<std::size_t>(got - 1));
      return false;
    } else if (said[0] == kLeaving) {
      doorWent = std::string(said + 1, static_cast<std::size_t>(got - 1));
    }
    if (!doorGone) doorGoneAt = monotonicMillis();
    doorGone = true;
    if (!graceFrom) graceFrom = doorGoneAt;
    return false;
  };
  // The end goes to the door while it is there to take it; otherwise,
  // once the door has ended, to endAfterDoor.
  const auto settle = [&](char kind, const std::string& payload) {
    if (!doorGone) {
      setBlocking(ends.report.get(), Reads::wait);
      if (writeAll(ends.report.get(), frame(kind, payload))) {
        while (!doorEnded) {
          if (hearDoor(Reads::wait)) ::_exit(0);
        }
      }
    }
    while (!doorEnded) hearDoor(Reads::wait);
    if (run.endAfterDoor) {
      try {
        run.endAfterDoor(end);
      } catch (...) {
      }
    }
    ::_exit(0);
  };

  int output[2];
  int execError[2];
  const FileDescriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!input.isOpen() || ::pipe2(output, O_CLOEXEC) != 0) {
    end.startError = errorCodeFromErrno(errno);
    settle(kNotStarted, std::to_string(errno));
  }
  const FileDescriptor outputRead(output[0]);
  FileDescriptor outputWrite(output[1]);
  if (::pipe2(execError, O_CLOEXEC) != 0) {
    end.startError = errorCodeFromErrno(errno);
    settle(kNotStarted, std::to_string(errno));
  }
  const FileDescriptor execErrorRead(execError[0]);
  FileDescriptor execErrorWrite(execError[1]);
  const ChildSetup setup{::getpid(), input.get(), outputWrite.get(), execErrorWrite.get()};
  const pid_t child = ::fork();
  if (child < 0) {
    end.startError = errorCodeFromErrno(errno);
    settle(kNotStarted, std::to_string(errno));
  }
  if (child == 0) startChild(setup, pointers.data());
  outputWrite.reset();
  execErrorWrite.reset();
  int error = 0;
  ssize_t got;
  while ((got = ::read(execErrorRead.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof error)) {
    reap(child);
    end.startError = errorCodeFromErrno(error);
    settle(kNotStarted, std::to_string(error));
  }
  setBlocking(ends.report.get(), Reads::wait);
  if (!writeAll(ends.report.get(), frame(kStarted, ""))) hearDoor(Reads::returnAtOnce);

  if (run.graceAtOnce && !graceFrom) graceFrom = monotonicMillis();
  const FileDescriptor exited = exitDescriptor(child);
  setBlocking(outputRead.get(), Reads::returnAtOnce);
  setBlocking(ends.console.get(), Reads::returnAtOnce);
  int wake = -1;
  bool outputOpen = true;
  bool consoleOpen = true;
  bool childEnded = false;
  bool terminating = false;
  std::int64_t killAt = 0;
  char buffer[4096];
  for (;;) {
    wake = program_.wakeDescriptor();
    const std::int64_t now = monotonicMillis();
    if (!terminating) {
      drain(wake);
      const std::string_view signal =
          !program_.endSignal().empty() ? program_.endSignal() : std::string_view(endAsked);
      const bool graceOver = graceFrom && now - *graceFrom >= hangUpGraceMillis_;
      if (!signal.empty() || graceOver) {
        // A program that has ended by itself meanwhile is not ended by us.
        pollfd look = {exited.get(), POLLIN, 0};
        if (exited.isOpen() && ::poll(&look, 1, 0) > 0) childEnded = true;
        if (!childEnded || outputOpen) {
          if (!childEnded) {
            if (!graceOver) {
              end.endedBy = std::string(signal);
            } else {
              end.endedBy = doorGone ? "the grace after " + doorWent : "the grace";
            }
          }
          ::kill(-child, SIGTERM);
          terminating = true;
          killAt = now + kTerminateGraceMillis;
        }
      }
    }
    if (outputOpen) {
      const ssize_t got = ::read(outputRead.get(), buffer, sizeof buffer);
      if (got > 0) {
        const std::string_view bytes(buffer, static_cast<std::size_t>(got));
        take(bytes, run.linesKept, end);
        // What the door cannot take now is not waited for: the log has it.
        if (consoleOpen && !doorGone &&
            ::write(ends.console.get(), bytes.data(), bytes.size()) < 0 && errno != EAGAIN) {
          consoleOpen = false;
        }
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
    if (terminating) {
      until = killAt;
    } else if (graceFrom) {
      until = *graceFrom + hangUpGraceMillis_;
    }
    int timeout = -1;
    if (until >= 0) {
      timeout = static_cast<int>(std::max<std::int64_t>(until - monotonicMillis(), 0));
      if (timeout == 0 && terminating) break;
    }
    pollfd entries[4];
    nfds_t count = 0;
    if (outputOpen) entries[count++] = {outputRead.get(), POLLIN, 0};
    const nfds_t exitAt = count;
    const bool watchExit = exited.isOpen() && !childEnded;
    if (watchExit) entries[count++] = {exited.get(), POLLIN, 0};
    const nfds_t doorAt = count;
    if (!doorEnded) entries[count++] = {ends.control.get(), POLLIN, 0};
    // Once the group is being ended the signal has done its part.
    if (!terminating) entries[count++] = {wake, POLLIN, 0};
    if (::poll(entries, count, timeout) < 0 && errno != EINTR) break;
    if (watchExit && (entries[exitAt].revents & POLLIN) != 0) childEnded = true;
    if (!doorEnded && (entries[doorAt].revents & (POLLIN | POLLHUP)) != 0) {
      hearDoor(Reads::returnAtOnce);
    }
  }
  if (terminating) ::kill(-child, SIGKILL);
  if (lineBegun_) takeLine({}, OutputLine::ended, run.linesKept, end);
  bool bySignal = false;
  end.exitStatus = reap(child, &bySignal);
  // What ends the keeper (a system going down, a service stopped) may
  // reach the program in the same moment: killed so, it had not finished.
  if (end.endedBy.empty() && bySignal && !program_.endSignal().empty()) {
    end.endedBy = std::string(program_.endSignal());
  }
  settle(kEnded, encodedEnd(end));
  ::_exit(0);  // settle does not return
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
    if (!discard_) console_.printLine(cp437FromUtf8(line));
    // A CR LF line end is one line end for the log.
    if (line.ends_with('\r')) line.remove_suffix(1);
    takeLine(cp437KeepingControls(line), OutputLine::ended, linesKept, end);
  }
  if (start < text.size()) {
    const std::string_view rest = all.substr(start);
    if (!discard_) console_.print(cp437FromUtf8(rest));
    takeLine(cp437KeepingControls(rest), OutputLine::goesOn, linesKept, end);
  }
}

void LinuxProgramRunner::takeLine(std::string_view line, OutputLine state, std::size_t linesKept,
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
  lineBegun_ = state == OutputLine::goesOn;
}

}  // namespace door
