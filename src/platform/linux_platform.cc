#include "platform/linux_platform.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/linux_clock.h"
#include "platform/linux_console.h"
#include "platform/linux_files.h"
#include "platform/linux_keyboard.h"
#include "platform/linux_log_file.h"
#include "platform/linux_program_env.h"
#include "platform/linux_program_runner.h"
#include "platform/linux_serial_link.h"

namespace door {

struct LinuxPlatform::Devices {
  Devices(int argc, char** argv)
      : program(argc, argv),
        console(STDOUT_FILENO, std::getenv("TERM")),
        keyboard(STDIN_FILENO),
        serial({{STDIN_FILENO, STDOUT_FILENO}, [this] { onCallerOnOwnTerminal(); }}, &program,
               program.wakeDescriptor()),
        programs(console, program),
        clock({&keyboard, &serial, &console}, program.wakeDescriptor()) {}

  // A caller on the door's own terminal must see neither the operator's
  // copy nor the status line, and must not be read as the operator's keys.
  void onCallerOnOwnTerminal() {
    console.mute();
    keyboard.mute();
    programs.discardOutput();
  }

  LinuxProgramEnv program;
  LinuxConsole console;
  LinuxKeyboard keyboard;
  LinuxSerialLink serial;
  LinuxProgramRunner programs;
  LinuxFiles files;
  LinuxClock clock;
  LinuxLogFile log;
};

LinuxPlatform::LinuxPlatform(int argc, char** argv)
    : devices_(std::make_unique<Devices>(argc, argv)) {}

LinuxPlatform::~LinuxPlatform() = default;

Platform LinuxPlatform::devices() {
  Devices& d = *devices_;
  return Platform{d.serial, d.console, d.keyboard, d.clock, d.files, d.programs, d.program, d.log};
}

}  // namespace door
