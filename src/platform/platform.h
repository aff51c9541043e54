#pragma once

#include "platform/caller_link.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/log_file.h"
#include "platform/program_env.h"
#include "platform/program_runner.h"
#include "platform/system_log.h"
#include "platform/unsent_log.h"

namespace door {

// The devices one visit runs on: the Linux ones in the programs, fakes in
// the unit tests.
struct Platform {
  CallerLink& link;
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  Files& files;
  ProgramRunner& runner;
  ProgramEnv& env;
  LogFile& log;
  SystemLog& systemLog;
  UnsentLog& unsent;
};

}  // namespace door
