#include "platform/linux_platform.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/linux_caller_link.h"
#include "platform/linux_clock.h"
#include "platform/linux_console.h"
#include "platform/linux_files.h"
#include "platform/linux_keyboard.h"
#include "platform/linux_log_file.h"
#include "platform/linux_program_env.h"
#include "platform/linux_program_runner.h"
#include "platform/linux_system_log.h"
#include "platform/linux_unsent_log.h"

namespace door {
namespace {

// A program started without descriptor 0, 1 or 2 would hand that number to
// the first file or pipe it opens, and then read or write it as the
// operator's terminal: each missing one is /dev/null instead.
struct StandardDescriptors {
  StandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      // The lower ones are open: the lowest free number is this one.
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
};

}  // namespace

struct LinuxPlatform::Devices {
  Devices(const std::string& programName, int argc, char** argv)
      : env(argc, argv),
        console(STDOUT_FILENO, std::getenv("TERM"), {}, env.wakeDescriptor()),
        keyboard(STDIN_FILENO),
        link({{STDIN_FILENO, STDOUT_FILENO}, [this] { onCallerOnOwnTerminal(); }}, &env,
             env.wakeDescriptor()),
        runner(console, env),
        clock({&keyboard, &link, &console}, env.wakeDescriptor()),
        systemLog(programName) {
    // A batch file that outlives the door is reported into the same logs.
    runner.keepForReports([this] {
      return std::vector<int>{log.descriptor(), systemLog.descriptor()};
    });
  }

  // A caller on the door's own terminal must see neither the operator's
  // copy nor the status line, and must not be read as the operator's keys.
  void onCallerOnOwnTerminal() {
    console.mute();
    keyboard.mute();
    runner.discardOutput();
  }

  StandardDescriptors standard;
  LinuxProgramEnv env;
  LinuxConsole console;
  LinuxKeyboard keyboard;
  LinuxCallerLink link;
  LinuxProgramRunner runner;
  LinuxFiles files;
  LinuxClock clock;
  LinuxLogFile log;
  LinuxSystemLog systemLog;
  LinuxUnsentLog unsent;
};

LinuxPlatform::LinuxPlatform(const std::string& programName, int argc, char** argv)
    : devices_(std::make_unique<Devices>(programName, argc, argv)) {}

LinuxPlatform::~LinuxPlatform() = default;

Platform LinuxPlatform::devices() {
  Devices& d = *devices_;
  return Platform{d.link,   d.console, d.keyboard, d.clock,     d.files,
                  d.runner, d.env,     d.log,      d.systemLog, d.unsent};
}

std::string lineEndsForStandardOutput(std::string text) {
  termios settings{};
  const bool terminal = ::tcgetattr(STDOUT_FILENO, &settings) == 0;
  const bool makesCrLf = (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0;
  if (!terminal || makesCrLf) return text;
  std::string ended;
  ended.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') ended += '\r';
    ended += c;
  }
  return ended;
}

void reportWithoutConsole(const std::string& line) {
  // A terminal is given back as it was found: the line ends as it wants
  // them.
  const std::string text = lineEndsForStandardOutput(line + "\n");
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace door
