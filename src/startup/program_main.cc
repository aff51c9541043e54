#include "startup/program_main.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux_platform.h"
#include "startup/program_info.h"
#include "startup/start_door.h"

namespace door {

int programMain(const VariantProfile& profile, int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<std::string> text = informationAsked(profile, arguments)) {
    // A text that does not reach standard output (a full disk, a closed
    // pipe) is a failure the shell should see.
    const bool written = std::fwrite(text->data(), 1, text->size(), stdout) == text->size();
    if (std::fflush(stdout) != 0 || !written) {
      std::fprintf(stderr, "%s: cannot write to standard output\n", profile.program.c_str());
      return 1;
    }
    return 0;
  }
  LinuxPlatform platform(argc, argv);
  return startDoor(profile, platform.devices());
}

}  // namespace door
