#include "platform/linux_command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/command_words.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/file_descriptor.h"
#include "platform/file_name_lookup.h"
#include "platform/linux_files.h"
#include "platform/utf8.h"

extern char** environ;

namespace door {
namespace {

bool endsWithBat(const std::string& word) {
  return word.size() >= 4 && ::strcasecmp(word.c_str() + word.size() - 4, ".BAT") == 0;
}

bool isRegularFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string batchInterpreter() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec != nullptr && *comspec != '\0' ? comspec : "/bin/sh";
}

// Readable once the child has ended (where the kernel has pidfd_open), so
// that a background job left holding the output pipe cannot keep the door
// waiting.
FileDescriptor exitDescriptor(pid_t child) {
  return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
}

void reap(pid_t child) {
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void deleteQuietly(const std::string& name) {
  try {
    LinuxFiles().remove(name);
  } catch (const RuntimeError&) {
  }
}

}  // namespace

LinuxCommandRunner::LinuxCommandRunner(SerialLink& serial, Console& console)
    : serial_(serial), console_(console) {}

void LinuxCommandRunner::discardOutput() {
  discard_ = true;
}

void LinuxCommandRunner::runCommand(const std::string& line) {
  checkCommandLength(line);
  const std::vector<std::string> words = commandWords(line);
  if (words.empty()) return;
  serial_.lend();
  try {
    run(words);
  } catch (...) {
    serial_.takeBack();
    throw;
  }
  serial_.takeBack();
}

// A command that cannot be found or fails is not noticed, as a failing
// command under the door's interpreter never was.
void LinuxCommandRunner::run(const std::vector<std::string>& words) {
  if (::strcasecmp(words[0].c_str(), "DEL") == 0) {
    if (words.size() > 1) deleteQuietly(words[1]);
    return;
  }
  if (!endsWithBat(words[0])) {
    runProgram(words);
    return;
  }
  const std::string batchFile = findIgnoringCase(words[0]);
  if (!isRegularFile(batchFile)) return;
  std::vector<std::string> arguments{batchInterpreter(), batchFile};
  arguments.insert(arguments.end(), words.begin() + 1, words.end());
  runProgram(std::move(arguments));
}

// The child gets /dev/null as input and one pipe for both output streams,
// every other descriptor of the door stays closed to it (all are opened
// close-on-exec), and SIGPIPE goes back to its default, which exec would
// not do for an ignored signal.
void LinuxCommandRunner::runProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const FileDescriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int ends[2];
  if (!input.isOpen() || ::pipe2(ends, O_CLOEXEC) != 0) {
    throw RuntimeError(errorCodeFromErrno(errno));
  }
  const FileDescriptor outputRead(ends[0]);
  FileDescriptor outputWrite(ends[1]);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, outputWrite.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, outputWrite.get(), STDERR_FILENO);
  ::posix_spawnattr_init(&attributes);
  sigset_t signals;
  ::sigemptyset(&signals);
  ::posix_spawnattr_setsigmask(&attributes, &signals);
  ::sigaddset(&signals, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &signals);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = -1;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  outputWrite.reset();
  if (spawned != 0) return;

  const FileDescriptor exited = exitDescriptor(child);
  showOutput(outputRead.get(), exited.get());
  reap(child);
}

// Reads the child's output as it comes, in bounded pieces, until the pipe
// ends or the child has ended and nothing more is waiting.
void LinuxCommandRunner::showOutput(int outputFd, int exitFd) {
  ::fcntl(outputFd, F_SETFL, O_NONBLOCK);
  partialCharacter_.clear();
  char buffer[4096];
  bool childEnded = false;
  for (;;) {
    const ssize_t got = ::read(outputFd, buffer, sizeof buffer);
    if (got > 0) {
      show(std::string_view(buffer, static_cast<std::size_t>(got)));
      continue;
    }
    if (got == 0 || childEnded || (errno != EAGAIN && errno != EINTR)) return;
    pollfd entries[2] = {{outputFd, POLLIN, 0}, {exitFd, POLLIN, 0}};
    ::poll(entries, exitFd >= 0 ? 2 : 1, -1);
    childEnded = exitFd >= 0 && (entries[1].revents & POLLIN) != 0;
  }
}

// Output is UTF-8 with LF line ends; a character split across two reads is
// kept until its rest comes.
void LinuxCommandRunner::show(std::string_view bytes) {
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
