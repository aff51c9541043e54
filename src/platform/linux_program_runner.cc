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

// The number the field holds; 0 when it holds none.
int numberIn(std::string_view field) {
  int number = 0;
  std::from_chars(field.data(), field.data() + field.size(), number);
  return number;
}

ProgramEnd decodedEnd(std::string_view text) {
  ProgramEnd end;
  end.exitStatus = numberIn(takeField(text).value_or(""));
  end.endedBy = takeField(text).value_or("");
  end.linesLeftOut = static_cast<std::size_t>(std::max(numberIn(takeField(text).value_or("")), 0));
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

// A pipe's two ends, both closed on exec.
struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

// A new pipe; nothing, with errno set, when none could be made.
std::optional<Pipe> newPipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// The three pipes between the door and the keeper.
struct KeeperPipes {
  Pipe control;  // the door's word to the keeper, or its end
  Pipe report;   // the keeper's: started, not started, ended
  Pipe console;  // the program's output, as it comes
};

// A pipe for the program's run; a RuntimeError naming it when none can be made.
Pipe pipeFor(const std::string& program) {
  std::optional<Pipe> made = newPipe();
  if (!made) throw RuntimeError(errorCodeFromErrno(errno), program);
  return std::move(*made);
}

KeeperPipes keeperPipes(const std::string& program) {
  Pipe control = pipeFor(program);
  Pipe report = pipeFor(program);
  Pipe console = pipeFor(program);
  return {std::move(control), std::move(report), std::move(console)};
}

// One report of the keeper's: its kind letter and its payload.
struct Report {
  char kind;
  std::string payload;
};

// The keeper's reports as they come in on the report pipe, read without
// waiting and taken off a whole frame at a time.
class ReportReader {
 public:
  explicit ReportReader(FileDescriptor report) : report_(std::move(report)) {
    setBlocking(report_.get(), Reads::returnAtOnce);
  }
  int descriptor() const { return report_.get(); }
  // False once the keeper can say no more: its end closed the pipe, or it
  // said more than any report holds.
  bool isOpen() const { return open_; }
  void readWhatHasCome();
  // The next whole report; nothing until one has come.
  std::optional<Report> next();

 private:
  FileDescriptor report_;
  std::string pending_;
  bool open_ = true;
};

void ReportReader::readWhatHasCome() {
  char buffer[4096];
  while (open_) {
    const ssize_t got = ::read(report_.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {
      open_ = false;
      return;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
    if (pending_.size() > kLongestReport) open_ = false;
  }
}

std::optional<Report> ReportReader::next() {
  if (pending_.empty()) return std::nullopt;
  std::string_view rest = std::string_view(pending_).substr(1);
  std::optional<std::string> payload = takeField(rest);
  if (!payload) return std::nullopt;
  const char kind = pending_[0];
  pending_.erase(0, pending_.size() - rest.size());
  return Report{kind, std::move(*payload)};
}

// What the keeper hears of the door's going: a hang-up (the signal or the
// caller gone), the ending signal, or else the door's own end.
std::string whyTheDoorGoes(std::string_view signal, bool callerGone) {
  if (signal == kHangUpSignal || callerGone) return "hang-up";
  if (!signal.empty()) return std::string(signal);
  return "the door's end";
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

// Standard input and both output streams on /dev/null.
void standardStreamsOnNothing() {
  const int nothing = ::open("/dev/null", O_RDWR);
  if (nothing < 0) return;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(nothing, fd);
}

// The errno of a child's exec that failed, from the pipe it writes that
// to; nothing once the exec has closed the pipe.
std::optional<int> execFailure(int fd) {
  int error = 0;
  ssize_t got;
  while ((got = ::read(fd, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof error)) return std::nullopt;
  return error;
}

}  // namespace

// The keeper: starts the program, passes its output on to the door while
// the door is there, and keeps its end. With the door gone (its word that
// it goes, or its end closing the control pipe) the grace runs; an ending
// signal to the keeper itself ends the program's group at once. The end
// goes to the door if the door takes it, else to endAfterDoor once the
// door has gone. It never returns.
class LinuxProgramRunner::Keeper {
 public:
  // Runs in the first child: forks the keeper and ends.
  [[noreturn]] static void start(LinuxProgramRunner& runner, const ProgramRun& run,
                                 KeeperPipes& pipes);

 private:
  Keeper(LinuxProgramRunner& runner, const ProgramRun& run, KeeperPipes& pipes);
  [[noreturn]] void keep();
  void holdNothingOfTheDoors();
  std::vector<int> keptDescriptors() const;
  bool hearDoor(Reads reads);
  bool heard(std::string_view word);
  void doorGoes();
  [[noreturn]] void settle(char kind, const std::string& payload);
  void offerTheEnd(char kind, const std::string& payload);
  void reportAfterDoor();
  void startProgram();
  void forkProgram(Pipe& output, Pipe& execError);
  [[noreturn]] void notStarted(int error);
  void reportStarted();
  void prepareWatch();
  bool watchStep();
  void endWhenDue(std::int64_t now);
  std::string_view endingSignal() const;
  std::string graceEnd() const;
  bool passOutputOn();
  int waitMillis() const;
  bool awaitSomething(int timeout);
  [[noreturn]] void finish();

  LinuxProgramRunner& runner_;
  const ProgramRun& run_;
  FileDescriptor control_;  // read: the door's word, or its end
  FileDescriptor report_;   // written: started, not started, ended
  FileDescriptor console_;  // written: the program's output, as it comes
  std::vector<std::string> words_;
  std::vector<char*> argv_;  // words_ as exec takes them
  ProgramEnd end_;           // for the door, or for endAfterDoor

  // What the door has said.
  bool doorGone_ = false;   // it said it goes, or it has ended
  bool doorEnded_ = false;  // its end closed the control pipe
  std::string doorWent_ = "the door's end";
  std::string endAsked_;  // the signal the door was ended by, while it waits
  // The moment the grace counts from: the door's going, or the start for
  // a program nobody waits for.
  std::optional<std::int64_t> graceFrom_;

  // The program, and what its start holds open.
  pid_t child_ = -1;
  FileDescriptor input_;
  FileDescriptor output_;
  FileDescriptor execError_;
  FileDescriptor exited_;  // readable once the child has ended

  // The watch.
  int wake_ = -1;  // readable when an ending signal reaches the keeper
  bool outputOpen_ = true;
  bool consoleOpen_ = true;  // the door's end of the console pipe
  bool childEnded_ = false;
  bool terminating_ = false;  // SIGTERM has gone to the group, SIGKILL at killAt_
  std::int64_t killAt_ = 0;
};

// The door's side: shows the program's output as it comes, and takes its
// end from the keeper. An ending signal, the caller gone or leaveAtOnce
// end the wait at once: the keeper is told the door goes (and why), and
// the program goes on without it.
class LinuxProgramRunner::KeeperWait {
 public:
  KeeperWait(LinuxProgramRunner& runner, const ProgramRun& run, KeeperPipes& pipes);
  ProgramEnd untilItsWord();

 private:
  std::optional<ProgramEnd> keepersWord();
  std::optional<Report> lastWord();
  ProgramEnd takeLastWord(const Report& last);
  ProgramEnd keeperLost() const;
  std::optional<ProgramEnd> leaveIfTheDoorEnds();
  bool callerGoneNow();
  void askTheEnd(std::string_view signal);
  ProgramEnd leaveNow(const std::string& why);
  void showOutput();
  void awaitMore();

  LinuxProgramRunner& runner_;
  const ProgramRun& run_;
  // Declared so that the control pipe closes first, then the others.
  FileDescriptor console_;
  ReportReader reports_;
  FileDescriptor control_;
  ProgramEnd shown_;  // the console's lines, counted and not kept
  bool started_ = false;
  bool endAsked_ = false;
  std::int64_t nextCallerLook_ = monotonicMillis() + kCallerLookMillis;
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
  KeeperPipes pipes = keeperPipes(run.argv[0]);

  // Forked twice: the first child makes a session and is gone at once, so
  // the keeper is in no group or session of the door's (the BBS ending
  // those does not reach it), can never take a controlling terminal, and
  // is nobody's child the door or the BBS waits for.
  const pid_t first = ::fork();
  if (first < 0) throw RuntimeError(errorCodeFromErrno(errno), run.argv[0]);
  if (first == 0) Keeper::start(*this, run, pipes);
  reap(first);
  pipes.control.read.reset();
  pipes.report.write.reset();
  pipes.console.write.reset();
  return KeeperWait(*this, run, pipes).untilItsWord();
}

LinuxProgramRunner::KeeperWait::KeeperWait(LinuxProgramRunner& runner, const ProgramRun& run,
                                           KeeperPipes& pipes)
    : runner_(runner),
      run_(run),
      console_(std::move(pipes.console.read)),
      reports_(std::move(pipes.report.read)),
      control_(std::move(pipes.control.write)) {
  setBlocking(console_.get(), Reads::returnAtOnce);
  runner_.partialCharacter_.clear();
  runner_.lineBegun_ = false;
}

ProgramEnd LinuxProgramRunner::KeeperWait::untilItsWord() {
  for (;;) {
    if (std::optional<ProgramEnd> end = keepersWord()) return std::move(*end);
    if (std::optional<ProgramEnd> left = leaveIfTheDoorEnds()) return std::move(*left);
    awaitMore();
  }
}

// The program's end once the keeper has given it, or the keeper's own.
std::optional<ProgramEnd> LinuxProgramRunner::KeeperWait::keepersWord() {
  showOutput();
  // On the door's way out the program's end is the keeper's to report,
  // however soon it comes: a start that failed at once is no error here.
  if (!run_.leaveAtOnce) reports_.readWhatHasCome();
  if (const std::optional<Report> last = lastWord()) return takeLastWord(*last);
  if (!reports_.isOpen()) return keeperLost();
  return std::nullopt;
}

// The keeper's last word once it has come: the program could not start,
// or its end. That it runs is noted on the way.
std::optional<Report> LinuxProgramRunner::KeeperWait::lastWord() {
  while (std::optional<Report> report = reports_.next()) {
    if (report->kind == kStarted) started_ = true;
    if (report->kind == kNotStarted || report->kind == kEnded) return report;
  }
  return std::nullopt;
}

// The keeper hears that the door has its end, and leaves the reporting
// to it.
ProgramEnd LinuxProgramRunner::KeeperWait::takeLastWord(const Report& last) {
  showOutput();
  const char taken = kTaken;
  writeAll(control_.get(), std::string_view(&taken, 1));
  runner_.endBegunLine(0, shown_);
  if (last.kind == kNotStarted) {
    throw RuntimeError(errorCodeFromErrno(numberIn(last.payload)), run_.argv[0]);
  }
  return decodedEnd(last.payload);
}

// The keeper is gone without a word (killed): what it held is not known
// to have run.
ProgramEnd LinuxProgramRunner::KeeperWait::keeperLost() const {
  if (!started_) throw RuntimeError(kDeviceUnavailable, run_.argv[0]);
  ProgramEnd lost;
  lost.exitStatus = 128 + SIGKILL;
  lost.endedBy = "the keeper's end";
  return lost;
}

// The door is to end (an ending signal, the caller gone, leaveAtOnce):
// the door leaves now, or, where nobody waits for the program, the keeper
// is asked to end it.
std::optional<ProgramEnd> LinuxProgramRunner::KeeperWait::leaveIfTheDoorEnds() {
  // The flag stays with the program; the pipe only wakes this wait.
  drain(runner_.program_.wakeDescriptor());
  const std::string_view signal = runner_.program_.endSignal();
  const bool callerGone = signal.empty() && callerGoneNow();
  // Where nobody waits for the program there is no visit to give back:
  // the program is ended as the door was.
  if (run_.graceAtOnce && !signal.empty()) {
    askTheEnd(signal);
    return std::nullopt;
  }
  if (!run_.leaveAtOnce && signal.empty() && !callerGone) return std::nullopt;
  return leaveNow(whyTheDoorGoes(signal, callerGone));
}

// Whether the caller has gone, looked at when its moment has come.
bool LinuxProgramRunner::KeeperWait::callerGoneNow() {
  const std::int64_t now = monotonicMillis();
  if (!run_.callerGone || now < nextCallerLook_) return false;
  nextCallerLook_ = now + kCallerLookMillis;
  return run_.callerGone();
}

// Asks the keeper once to end the program, for the signal.
void LinuxProgramRunner::KeeperWait::askTheEnd(std::string_view signal) {
  if (!endAsked_) writeAll(control_.get(), std::string(1, kEndNow) + std::string(signal));
  endAsked_ = true;
}

// The door leaves now: the keeper hears why, holds the program through
// its grace, and hears of the door's end as the door exits.
ProgramEnd LinuxProgramRunner::KeeperWait::leaveNow(const std::string& why) {
  writeAll(control_.get(), std::string(1, kLeaving) + why);
  runner_.endBegunLine(0, shown_);
  runner_.leftKeeper_ = std::move(control_);
  ProgramEnd goesOn;
  goesOn.goesOn = true;
  return goesOn;
}

// What the program printed meanwhile, onto the console.
void LinuxProgramRunner::KeeperWait::showOutput() {
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(console_.get(), buffer, sizeof buffer)) > 0) {
    runner_.take(std::string_view(buffer, static_cast<std::size_t>(got)), 0, shown_);
  }
}

// Waits for output, a report, an ending signal, or the caller's next look.
void LinuxProgramRunner::KeeperWait::awaitMore() {
  int timeout = -1;
  if (run_.callerGone) {
    timeout = static_cast<int>(std::max<std::int64_t>(nextCallerLook_ - monotonicMillis(), 0));
  }
  pollfd entries[3] = {{console_.get(), POLLIN, 0},
                       {reports_.descriptor(), POLLIN, 0},
                       {runner_.program_.wakeDescriptor(), POLLIN, 0}};
  if (::poll(entries, 3, timeout) < 0 && errno != EINTR) {
    throw RuntimeError(errorCodeFromErrno(errno), run_.argv[0]);
  }
}

void LinuxProgramRunner::Keeper::start(LinuxProgramRunner& runner, const ProgramRun& run,
                                       KeeperPipes& pipes) {
  ::setsid();
  const pid_t keeper = ::fork();
  if (keeper != 0) ::_exit(keeper < 0 ? 1 : 0);
  Keeper(runner, run, pipes).keep();
}

LinuxProgramRunner::Keeper::Keeper(LinuxProgramRunner& runner, const ProgramRun& run,
                                   KeeperPipes& pipes)
    : runner_(runner),
      run_(run),
      control_(std::move(pipes.control.read)),
      report_(std::move(pipes.report.write)),
      console_(std::move(pipes.console.write)),
      words_(run.argv) {
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
}

void LinuxProgramRunner::Keeper::keep() {
  holdNothingOfTheDoors();
  startProgram();
  reportStarted();
  prepareWatch();
  while (watchStep()) {
  }
  finish();
}

void LinuxProgramRunner::Keeper::holdNothingOfTheDoors() {
  nameKeeper();
  // Nothing of the door's stays open here but its logs: no terminal, no
  // caller's line, no pipe of the BBS's that waits for the door's end.
  standardStreamsOnNothing();
  closeAllBut(keptDescriptors());
  LinuxProgramEnv::startAfreshInChild();
  // The door shows the output; here it is only kept for the end.
  runner_.discard_ = true;
  runner_.partialCharacter_.clear();
  runner_.lineBegun_ = false;
}

// The standard streams, the keeper's ends of its pipes, and the logs'.
std::vector<int> LinuxProgramRunner::Keeper::keptDescriptors() const {
  std::vector<int> kept = {STDIN_FILENO,   STDOUT_FILENO, STDERR_FILENO,
                           control_.get(), report_.get(), console_.get()};
  if (runner_.keptForReports_) {
    for (const int fd : runner_.keptForReports_()) kept.push_back(fd);
  }
  return kept;
}

// Reads what the door says; true when it has taken the report.
bool LinuxProgramRunner::Keeper::hearDoor(Reads reads) {
  char said[128];
  setBlocking(control_.get(), reads);
  const ssize_t got = ::read(control_.get(), said, sizeof said);
  if (got < 0) return false;
  if (got > 0) return heard(std::string_view(said, static_cast<std::size_t>(got)));
  doorEnded_ = true;
  doorGoes();
  return false;
}

// One word of the door's: it has taken the report, it asks the program
// ended (while it waits), or it goes.
bool LinuxProgramRunner::Keeper::heard(std::string_view word) {
  const char kind = word.front();
  word.remove_prefix(1);
  if (kind == kTaken) return true;
  if (kind == kEndNow) {
    endAsked_ = word;
    return false;
  }
  if (kind == kLeaving) doorWent_ = word;
  doorGoes();
  return false;
}

void LinuxProgramRunner::Keeper::doorGoes() {
  if (doorGone_) return;
  doorGone_ = true;
  if (!graceFrom_) graceFrom_ = monotonicMillis();
}

// The end goes to the door while it is there to take it; otherwise,
// once the door has ended, to endAfterDoor.
void LinuxProgramRunner::Keeper::settle(char kind, const std::string& payload) {
  if (!doorGone_) offerTheEnd(kind, payload);
  while (!doorEnded_) hearDoor(Reads::wait);
  reportAfterDoor();
  ::_exit(0);
}

// The keeper is done once the door has taken the end.
void LinuxProgramRunner::Keeper::offerTheEnd(char kind, const std::string& payload) {
  setBlocking(report_.get(), Reads::wait);
  if (!writeAll(report_.get(), frame(kind, payload))) return;
  while (!doorEnded_) {
    if (hearDoor(Reads::wait)) ::_exit(0);
  }
}

void LinuxProgramRunner::Keeper::reportAfterDoor() {
  if (!run_.endAfterDoor) return;
  try {
    run_.endAfterDoor(end_);
  } catch (...) {
  }
}

// Starts the program below the keeper; a start that fails is settled here.
void LinuxProgramRunner::Keeper::startProgram() {
  input_ = FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!input_.isOpen()) notStarted(errno);
  std::optional<Pipe> output = newPipe();
  if (!output) notStarted(errno);
  std::optional<Pipe> execError = newPipe();
  if (!execError) notStarted(errno);
  forkProgram(*output, *execError);
  if (const std::optional<int> error = execFailure(execError_.get())) {
    reap(child_);
    notStarted(*error);
  }
}

// The child gets the write ends, and the keeper keeps the read ends.
void LinuxProgramRunner::Keeper::forkProgram(Pipe& output, Pipe& execError) {
  const ChildSetup setup{::getpid(), input_.get(), output.write.get(), execError.write.get()};
  child_ = ::fork();
  if (child_ < 0) notStarted(errno);
  if (child_ == 0) startChild(setup, argv_.data());
  output.write.reset();
  execError.write.reset();
  output_ = std::move(output.read);
  execError_ = std::move(execError.read);
}

void LinuxProgramRunner::Keeper::notStarted(int error) {
  end_.startError = errorCodeFromErrno(error);
  settle(kNotStarted, std::to_string(error));
}

void LinuxProgramRunner::Keeper::reportStarted() {
  setBlocking(report_.get(), Reads::wait);
  // A door that no longer reads has gone: its word, or its end, is there.
  if (!writeAll(report_.get(), frame(kStarted, ""))) hearDoor(Reads::returnAtOnce);
}

void LinuxProgramRunner::Keeper::prepareWatch() {
  if (run_.graceAtOnce && !graceFrom_) graceFrom_ = monotonicMillis();
  exited_ = exitDescriptor(child_);
  setBlocking(output_.get(), Reads::returnAtOnce);
  setBlocking(console_.get(), Reads::returnAtOnce);
}

// One round of the watch; false once it is over.
bool LinuxProgramRunner::Keeper::watchStep() {
  wake_ = runner_.program_.wakeDescriptor();
  if (!terminating_) endWhenDue(monotonicMillis());
  if (outputOpen_ && passOutputOn()) return true;
  // A job the child leaves behind may hold the output for good: the
  // child's end is enough, unless the group is being ended.
  if (childEnded_ && (!terminating_ || !outputOpen_)) return false;
  // Without a descriptor for the child's end, the end of its output must do.
  if (!exited_.isOpen() && !outputOpen_) return false;
  const int timeout = waitMillis();
  // The group has had its time to end on SIGTERM.
  if (timeout == 0 && terminating_) return false;
  return awaitSomething(timeout);
}

// An ending signal or the grace run out ends the program's group: SIGTERM
// now, SIGKILL past kTerminateGraceMillis.
void LinuxProgramRunner::Keeper::endWhenDue(std::int64_t now) {
  drain(wake_);
  const std::string_view signal = endingSignal();
  const bool graceOver = graceFrom_ && now - *graceFrom_ >= runner_.hangUpGraceMillis_;
  if (signal.empty() && !graceOver) return;
  // A program that has ended by itself meanwhile is not ended by us.
  pollfd look = {exited_.get(), POLLIN, 0};
  if (exited_.isOpen() && ::poll(&look, 1, 0) > 0) childEnded_ = true;
  if (childEnded_ && !outputOpen_) return;
  if (!childEnded_) end_.endedBy = graceOver ? graceEnd() : std::string(signal);
  ::kill(-child_, SIGTERM);
  terminating_ = true;
  killAt_ = now + kTerminateGraceMillis;
}

// The keeper's own ending signal, else the one the door was ended by.
std::string_view LinuxProgramRunner::Keeper::endingSignal() const {
  const std::string_view own = runner_.program_.endSignal();
  return !own.empty() ? own : std::string_view(endAsked_);
}

std::string LinuxProgramRunner::Keeper::graceEnd() const {
  return doorGone_ ? "the grace after " + doorWent_ : "the grace";
}

// Passes on what the program has printed; false when nothing was there.
bool LinuxProgramRunner::Keeper::passOutputOn() {
  char buffer[4096];
  const ssize_t got = ::read(output_.get(), buffer, sizeof buffer);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) outputOpen_ = false;
  if (got <= 0) return false;
  const std::string_view bytes(buffer, static_cast<std::size_t>(got));
  runner_.take(bytes, run_.linesKept, end_);
  // What the door cannot take now is not waited for: the log has it.
  if (consoleOpen_ && !doorGone_ && ::write(console_.get(), bytes.data(), bytes.size()) < 0 &&
      errno != EAGAIN) {
    consoleOpen_ = false;
  }
  return true;
}

// How long the watch may wait: until SIGKILL is due or the grace runs out;
// -1 for as long as it takes.
int LinuxProgramRunner::Keeper::waitMillis() const {
  std::optional<std::int64_t> until;
  if (terminating_) {
    until = killAt_;
  } else if (graceFrom_) {
    until = *graceFrom_ + runner_.hangUpGraceMillis_;
  }
  if (!until) return -1;
  return static_cast<int>(std::max<std::int64_t>(*until - monotonicMillis(), 0));
}

// Waits for output, the child's end, the door's word or an ending signal;
// false when the wait itself fails.
bool LinuxProgramRunner::Keeper::awaitSomething(int timeout) {
  pollfd entries[4];
  nfds_t count = 0;
  if (outputOpen_) entries[count++] = {output_.get(), POLLIN, 0};
  const nfds_t exitAt = count;
  const bool watchExit = exited_.isOpen() && !childEnded_;
  if (watchExit) entries[count++] = {exited_.get(), POLLIN, 0};
  const nfds_t doorAt = count;
  if (!doorEnded_) entries[count++] = {control_.get(), POLLIN, 0};
  // Once the group is being ended the signal has done its part.
  if (!terminating_) entries[count++] = {wake_, POLLIN, 0};
  if (::poll(entries, count, timeout) < 0 && errno != EINTR) return false;
  if (watchExit && (entries[exitAt].revents & POLLIN) != 0) childEnded_ = true;
  if (!doorEnded_ && (entries[doorAt].revents & (POLLIN | POLLHUP)) != 0) {
    hearDoor(Reads::returnAtOnce);
  }
  return true;
}

// Reaps the program and settles its end.
void LinuxProgramRunner::Keeper::finish() {
  if (terminating_) ::kill(-child_, SIGKILL);
  runner_.endBegunLine(run_.linesKept, end_);
  bool bySignal = false;
  end_.exitStatus = reap(child_, &bySignal);
  // What ends the keeper (a system going down, a service stopped) may
  // reach the program in the same moment: killed so, it had not finished.
  if (end_.endedBy.empty() && bySignal && !runner_.program_.endSignal().empty()) {
    end_.endedBy = std::string(runner_.program_.endSignal());
  }
  settle(kEnded, encodedEnd(end_));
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

void LinuxProgramRunner::endBegunLine(std::size_t linesKept, ProgramEnd& end) {
  if (lineBegun_) takeLine({}, OutputLine::ended, linesKept, end);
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
