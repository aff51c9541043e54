#include "program/program_main.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux_caller_link.h"
#include "platform/linux_files.h"
#include "platform/linux_platform.h"
#include "platform/linux_setup_facts.h"
#include "platform/linux_system_log.h"
#include "program/start_door.h"
#include "startup/door_check.h"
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

}  // namespace

int programMain(const VariantProfile& profile, int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<std::string> text = informationAsked(profile, arguments)) {
    return printed(profile, *text) ? 0 : 1;
  }
  if (checkAsked(arguments)) return runCheck(profile, arguments);
  return runTrapped(
      [&] {
        LinuxPlatform platform(profile.program, argc, argv);
        return startDoor(profile, platform.devices());
      },
      [&](const std::string& report) {
        reportWithoutConsole(report);
        LinuxSystemLog(profile.program)
            .report(SystemLog::Priority::error, "start-up failed: " + report);
      });
}

}  // namespace door
