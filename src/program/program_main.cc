#include "program/program_main.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/visit_log.h"
#include "menu/resend.h"
#include "platform/linux_caller_link.h"
#include "platform/linux_files.h"
#include "platform/linux_log_file.h"
#include "platform/linux_platform.h"
#include "platform/linux_program_env.h"
#include "platform/linux_program_runner.h"
#include "platform/linux_setup_facts.h"
#include "platform/linux_system_log.h"
#include "platform/linux_unsent_log.h"
#include "program/start_door.h"
#include "startup/door_check.h"
#include "startup/door_options.h"
#include "startup/error_trap.h"
#include "startup/program_info.h"

namespace door {
namespace {

// A text that does not reach standard output (a full disk, a closed pipe)
// is a failure the shell should see.
bool printed(const VariantProfile& profile, const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", profile.program.c_str());
    return false;
  }
  return true;
}

// The check looks at the port without opening the link and leaves the
// operator's terminal as it is. Whatever fails on the way (the machine,
// memory) ends with one line on standard error and the check's status
// for something wrong.
int runCheck(const VariantProfile& profile, const std::vector<std::string>& arguments) {
  return runTrapped(
      [&] {
        LinuxFiles files;
        LinuxCallerLink serial({{STDIN_FILENO, STDOUT_FILENO}, {}});
        LinuxSetupFacts facts;
        // Run by the BBS, the report goes to the caller's terminal, raw.
        return printCheck(profile, arguments, {files, serial, facts}, [&](const std::string& text) {
          return printed(profile, lineEndsForStandardOutput(text));
        });
      },
      [&](const std::string& report) {
        std::fprintf(stderr, "%s: the check stopped: %s\n", profile.program.c_str(),
                     report.c_str());
      },
      kCheckFailedStatus);
}

// A start-up that failed before the door had its devices (the operator's
// terminal, the signals) is told where the door's own failures are: the
// system log, with the door directory, and the visit log --log names.
void reportFailedStart(const VariantProfile& profile, const std::vector<std::string>& arguments,
                       const std::string& report) {
  reportWithoutConsole(report);
  LinuxFiles files;
  const std::string text = "start-up failed: " + report;
  LinuxSystemLog(profile.program)
      .report(SystemLog::Priority::error,
              text + "; door directory " + withControlsEscaped(files.directoryName()));
  const std::optional<std::string> logPath = logPathAmong(arguments);
  if (!logPath) return;
  LinuxLogFile log;
  if (!log.open(*logPath).empty()) return;
  log.appendLine(log.timeStamp() + " " + profile.program + "[" + std::to_string(log.processId()) +
                 "]: end " + withControlsEscaped(text));
}

// The batch file's words are not shown anywhere by --resend: they go to
// the visit log with its outcome.
class NoConsole : public Console {
 public:
  void print(std::string_view) override {}
  void printLine(std::string_view) override {}
  void setColours(int, int) override {}
  void moveToRow(int) override {}
  void padTo(int) override {}
};

// --resend needs no terminal (cron, a systemd timer): no console is set up
// and no line opened. Whatever fails on the way ends with one line on
// standard error and the status for something left.
int runResend(const VariantProfile& profile, int argc, char** argv, const DoorOptions& options) {
  return runTrapped(
      [&] {
        LinuxProgramEnv env(argc, argv);
        LinuxFiles files;
        NoConsole console;
        LinuxProgramRunner runner(console, env);
        runner.discardOutput();
        LinuxUnsentLog unsent;
        LinuxSystemLog systemLog(profile.program);
        const auto print = [&](const std::string& line) {
          printed(profile, lineEndsForStandardOutput(line + "\n"));
        };
        LinuxLogFile log;
        LogFile* visitLog = nullptr;
        if (options.logPath) {
          const std::string fault = log.open(*options.logPath);
          if (fault.empty()) {
            visitLog = &log;
          } else {
            print("Visit log not written (" + fault + "): " + *options.logPath);
          }
        }
        return resendRequests(profile, {files, env, runner, unsent, systemLog, visitLog}, print);
      },
      [&](const std::string& report) {
        std::fprintf(stderr, "%s: --resend stopped: %s\n", profile.program.c_str(), report.c_str());
      },
      kResendSomethingLeft);
}

// The options when they ask for --resend; nothing otherwise, or when they
// hold an option error, which the visit reports.
std::optional<DoorOptions> resendAsked(const std::vector<std::string>& arguments) {
  try {
    DoorOptions options = parseDoorOptions(arguments);
    if (options.resend) return options;
  } catch (const OptionError&) {
  }
  return std::nullopt;
}

}  // namespace

int programMain(const VariantProfile& profile, int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<std::string> text = informationAsked(profile, arguments)) {
    return printed(profile, *text) ? 0 : 1;
  }
  if (checkAsked(arguments)) return runCheck(profile, arguments);
  if (const std::optional<DoorOptions> options = resendAsked(arguments)) {
    return runResend(profile, argc, argv, *options);
  }
  return runTrapped(
      [&] {
        LinuxPlatform platform(profile.program, argc, argv);
        return startDoor(profile, platform.devices());
      },
      [&](const std::string& report) { reportFailedStart(profile, arguments, report); });
}

}  // namespace door
