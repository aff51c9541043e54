#include "e2e/door_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "fakes/process_end.h"

extern char** environ;

namespace door::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Everything the child needs, built before fork: after it only system calls.
struct ExecImage {
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

ExecImage execImage(const SessionSetup& setup, const std::string& linePath) {
  ExecImage image;
  std::vector<std::string> arguments{setup.program};
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());

  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = text.substr(0, equals);
    // Nothing of the caller's own set-up may leak into the door's.
    if (name == "COMSPEC" || name.rfind("KVRN_COM", 0) == 0) continue;
    environment[name] = text.substr(equals + 1);
  }
  environment["TERM"] = "xterm";
  if (!setup.callerOnOwnTerminal) environment["KVRN_COM2"] = linePath;
  for (const auto& [name, value] : setup.environment) environment[name] = value;

  for (const auto& argument : arguments) image.strings.push_back(argument);
  for (const auto& [name, value] : environment) image.strings.push_back(name + "=" + value);
  for (std::size_t i = 0; i < image.strings.size(); ++i) {
    char* text = image.strings[i].data();
    (i < arguments.size() ? image.argv : image.envp).push_back(text);
  }
  image.argv.push_back(nullptr);
  image.envp.push_back(nullptr);
  return image;
}

[[noreturn]] void runChild(const ExecImage& image, const std::string& terminal,
                           const std::string& directory) {
  // A session of its own: the terminal becomes its controlling terminal,
  // and one signal to the process group reaches everything it started.
  ::setsid();
  const int fd = ::open(terminal.c_str(), O_RDWR);
  if (fd < 0) ::_exit(126);
  ::ioctl(fd, TIOCSCTTY, 0);
  for (int target = 0; target <= 2; ++target) ::dup2(fd, target);
  // Only what a BBS would hand over: whatever else this process inherited
  // must not show up as the door's own.
  ::syscall(SYS_close_range, 3, ~0U, 0);
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  ::execve(image.argv[0], image.argv.data(), image.envp.data());
  ::_exit(127);
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  // A script with its own "#!" line is run as a program: the operator
  // makes it executable, as the examples are.
  if (bytes.starts_with("#!")) {
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
  }
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The door matches names ignoring case, an exact match first: a copied
// example file spelled differently would win over the one a test writes.
void removeCaseVariants(const fs::path& directory, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string existing = entry.path().filename().string();
    if (lowerCase(existing) == lowerCase(name)) fs::remove_all(entry.path());
  }
}

}  // namespace

DoorSession::DoorSession(SessionSetup setup) : setup_(std::move(setup)) {
  makeDirectory();
  line_ = std::make_unique<fakes::PseudoTerminal>();
  if (setup_.callerOnOwnTerminal) {
    terminalBefore_ = line_->settings();
  } else {
    console_ = std::make_unique<fakes::PseudoTerminal>();
    console_->setWindowSize(25, 80);
    terminalBefore_ = console_->settings();
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  lastOutput_ = Clock::now();
  spawn();
  drainer_ = std::thread([this] { drain(); });
}

DoorSession::~DoorSession() {
  bool running;
  {
    std::lock_guard lock(mutex_);
    running = !exited_;
  }
  // Also what an ended door left running in its process group; the group
  // keeps its number reserved while anything is in it.
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
  if (running && pid_ > 0) ::kill(pid_, SIGKILL);
  if (drainer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopWanted_ = true;
    }
    wake();
    drainer_.join();
  }
  if (!exited_ && pid_ > 0) ::waitpid(pid_, nullptr, 0);
  // A batch file that outlived the door, and its keeper, go with the
  // directory.
  fakes::endEverythingIn(directory_);
  for (int fd : {pidFd_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

void DoorSession::makeDirectory() {
  if (!setup_.sharedDirectory.empty()) {
    directory_ = setup_.sharedDirectory;
    return;
  }
  scratch_.emplace("kvrn-visit");
  directory_ = scratch_->path();
  if (!setup_.templateDirectory.empty() && fs::is_directory(setup_.templateDirectory)) {
    fs::copy(setup_.templateDirectory, directory_, fs::copy_options::recursive);
  }
  for (const auto& [name, bytes] : setup_.files) {
    removeCaseVariants(directory_, name);
    writeFile(directory_ / name, bytes);
  }
}

void DoorSession::spawn() {
  const ExecImage image = execImage(setup_, line_->slavePath());
  const std::string terminal =
      setup_.callerOnOwnTerminal ? line_->slavePath() : console_->slavePath();
  startedAt_ = Clock::now();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) runChild(image, terminal, directory_.string());
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd_ < 0) throw std::runtime_error("pidfd_open failed");
  ::fcntl(pidFd_, F_SETFD, FD_CLOEXEC);
}

std::optional<std::string> DoorSession::readFile(const std::string& name) const {
  std::ifstream in(directory_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void DoorSession::send(std::string_view bytes) {
  if (line_->master() < 0) throw std::runtime_error("the caller has hung up");
  line_->send(bytes);
}

std::string DoorSession::callerBytes() const {
  std::lock_guard lock(mutex_);
  return caller_;
}

bool DoorSession::waitForCaller(std::string_view text, Millis patience) {
  return waitFor(patience, [&] { return caller_.find(text) != std::string::npos; });
}

bool DoorSession::waitForCallerBytes(std::size_t count, Millis patience) {
  return waitFor(patience, [&] { return caller_.size() >= count; });
}

void DoorSession::hangUp() {
  {
    std::lock_guard lock(mutex_);
    hangUpWanted_ = true;
  }
  wake();
  waitFor(kPatience, [&] { return hungUp_; });
}

void DoorSession::pressKeys(std::string_view bytes) {
  if (!console_) throw std::runtime_error("there is no operator's terminal");
  console_->send(bytes);
}

void DoorSession::resizeOperatorTerminal(int rows, int columns) {
  if (!console_) throw std::runtime_error("the caller is on the door's own terminal");
  console_->setWindowSize(rows, columns);
}

std::string DoorSession::consoleBytes() const {
  std::lock_guard lock(mutex_);
  return consoleOut_;
}

bool DoorSession::waitForConsole(const std::function<bool(const std::string&)>& seen,
                                 Millis patience) {
  return waitFor(patience, [&] { return seen(consoleOut_); });
}

std::optional<int> DoorSession::waitForExit(Millis patience) {
  if (!waitFor(patience, [&] { return exited_; })) return std::nullopt;
  std::lock_guard lock(mutex_);
  return status_;
}

bool DoorSession::leftNothingRunning() const {
  return ::kill(-pid_, 0) != 0 && errno == ESRCH;
}

bool DoorSession::nothingRunsHereSoon() const {
  return fakes::nothingRunsInSoon(directory_);
}

void DoorSession::settle(Millis quiet) {
  std::unique_lock lock(mutex_);
  const auto giveUp = Clock::now() + kPatience;
  while (Clock::now() < giveUp && Clock::now() - lastOutput_ < quiet) {
    changed_.wait_until(lock, lastOutput_ + quiet);
  }
}

bool DoorSession::terminalGivenBack() const {
  const fakes::PseudoTerminal& terminal = console_ ? *console_ : *line_;
  return fakes::sameSettings(terminalBefore_, terminal.settings());
}

bool DoorSession::waitFor(Millis patience, const std::function<bool()>& done) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, patience, done);
}

void DoorSession::wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_, &byte, 1);
}

void DoorSession::readInto(int fd, std::string& into) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    std::lock_guard lock(mutex_);
    into.append(buffer.data(), static_cast<std::size_t>(got));
    lastOutput_ = Clock::now();
    changed_.notify_all();
  }
}

void DoorSession::stopReadingConsole() {
  std::lock_guard lock(mutex_);
  consoleStalled_ = true;
  wake();
}

void DoorSession::drain() {
  bool lineOpen = setup_.drainCaller;
  bool consoleOpen = console_ != nullptr;
  for (;;) {
    bool watchExit;
    {
      std::lock_guard lock(mutex_);
      if (stopWanted_) return;
      if (consoleStalled_) consoleOpen = false;
      if (hangUpWanted_ && !hungUp_) {
        line_->closeMaster();
        line_->closeSlave();
        hungUp_ = true;
        lineOpen = false;
        changed_.notify_all();
      }
      watchExit = !exited_;
    }
    std::array<pollfd, 4> entries{};
    std::size_t count = 0;
    entries[count++] = {wakeRead_, POLLIN, 0};
    const std::size_t lineAt = lineOpen ? count++ : entries.size();
    if (lineOpen) entries[lineAt] = {line_->master(), POLLIN, 0};
    const std::size_t consoleAt = consoleOpen ? count++ : entries.size();
    if (consoleOpen) entries[consoleAt] = {console_->master(), POLLIN, 0};
    const std::size_t exitAt = watchExit ? count++ : entries.size();
    if (watchExit) entries[exitAt] = {pidFd_, POLLIN, 0};

    if (::poll(entries.data(), count, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (entries[0].revents != 0) {
      char sink[64];
      while (::read(wakeRead_, sink, sizeof sink) > 0) {
      }
    }
    // A master whose every slave has gone reports a hang-up for ever: stop
    // watching it instead of spinning.
    const auto serve = [&](std::size_t at, int fd, std::string& into, bool& open) {
      if (at >= count || entries[at].revents == 0) return;
      readInto(fd, into);
      if ((entries[at].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) open = false;
    };
    serve(lineAt, line_->master(), caller_, lineOpen);
    if (console_) serve(consoleAt, console_->master(), consoleOut_, consoleOpen);
    if (exitAt < count && entries[exitAt].revents != 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        std::lock_guard lock(mutex_);
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        changed_.notify_all();
      }
    }
  }
}

}  // namespace door::e2e
