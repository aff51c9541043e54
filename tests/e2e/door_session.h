#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fakes/pseudo_terminal.h"
#include "fakes/scratch_directory.h"

namespace door::e2e {

using Millis = std::chrono::milliseconds;

// Long enough for a loaded machine; a healthy run waits a fraction of it.
inline constexpr Millis kPatience{20000};

// How one run of a door program is set up.
struct SessionSetup {
  std::string program;  // path of KVRN1 or KVRN2
  std::vector<std::string> arguments;
  // Copied into the door directory first (the bundled examples), then
  // files are written over it.
  std::string templateDirectory;
  std::map<std::string, std::string> files;
  // The caller's connection is the door's own standard input and output,
  // as modern BBS software starts doors; there is no operator's terminal.
  bool callerOnOwnTerminal = false;
  // False when the owner reads the caller's line itself (callerFd()), as a
  // benchmark does to time single bytes without a thread in between.
  bool drainCaller = true;
  // Extra environment; KVRN_COM2 names the caller's line unless set here.
  std::map<std::string, std::string> environment;
  // Runs in this directory (another session's, as nodes of one BBS share a
  // door directory) instead of a fresh one; it is neither filled nor
  // removed.
  std::string sharedDirectory;
};

// One door program run in a fresh directory, its caller on one
// pseudo-terminal and its operator's terminal (25 x 80) on another. A
// thread drains both terminals all the time, so the door never blocks on a
// full line, and notices the program's exit. Destroying the session kills
// whatever is still running and removes the directory.
class DoorSession {
 public:
  explicit DoorSession(SessionSetup setup);
  ~DoorSession();
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  pid_t pid() const { return pid_; }
  std::string directory() const { return directory_.string(); }
  std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }
  // The far end of the caller's line (non-blocking).
  int callerFd() const { return line_->master(); }
  std::optional<std::string> readFile(const std::string& name) const;

  // The caller's side.
  void send(std::string_view bytes);
  // Everything the caller has received so far.
  std::string callerBytes() const;
  // Waits until what the caller received holds text; false on time-out.
  bool waitForCaller(std::string_view text, Millis patience = kPatience);
  // Waits until the caller received at least count bytes.
  bool waitForCallerBytes(std::size_t count, Millis patience = kPatience);
  // The caller hangs up: the far end of the line closes.
  void hangUp();

  // The operator's side.
  void pressKeys(std::string_view bytes);
  void pressF8() { pressKeys("\x1b[19~"); }
  // The operator's window changes size (the door is sent SIGWINCH).
  void resizeOperatorTerminal(int rows, int columns);
  std::string consoleBytes() const;
  // The operator's terminal stops taking bytes, as a frozen ssh session
  // does: what the door writes there fills the terminal and then waits.
  void stopReadingConsole();
  // Waits until the operator's terminal output so far passes the test.
  bool waitForConsole(const std::function<bool(const std::string&)>& seen,
                      Millis patience = kPatience);

  // The exit status (128 + signal for a killed program) once the program
  // has ended, or nothing when it is still running after patience.
  std::optional<int> waitForExit(Millis patience = kPatience);
  // After the exit: true when nothing the program started still runs (its
  // process group is empty).
  bool leftNothingRunning() const;
  // Waits until nothing runs in the door directory any more: a batch file
  // that outlived the door, and the keeper holding it, have ended. False
  // when something still runs after patience.
  bool nothingRunsHereSoon() const;
  // Waits until neither terminal has had output for quiet, so that bytes
  // still in the kernel's buffers after an exit are in hand.
  void settle(Millis quiet = Millis(300));

  // Whether the operator's terminal (or, with the caller on the door's own
  // terminal, the caller's line) has the settings it had before the start.
  bool terminalGivenBack() const;

 private:
  void makeDirectory();
  void spawn();
  void drain();
  void wake();
  void readInto(int fd, std::string& into);
  bool waitFor(Millis patience, const std::function<bool()>& done);

  SessionSetup setup_;
  // Its own directory, unless it runs in another session's.
  std::optional<fakes::ScratchDirectory> scratch_;
  std::filesystem::path directory_;
  std::unique_ptr<fakes::PseudoTerminal> line_;
  std::unique_ptr<fakes::PseudoTerminal> console_;
  termios terminalBefore_{};
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point startedAt_;
  int pidFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string caller_;
  std::string consoleOut_;
  std::chrono::steady_clock::time_point lastOutput_;
  bool exited_ = false;
  int status_ = 0;
  bool hangUpWanted_ = false;
  bool hungUp_ = false;
  bool stopWanted_ = false;
  bool consoleStalled_ = false;
  std::thread drainer_;
};

}  // namespace door::e2e
