#pragma once

#include <functional>
#include <string>

#include "core/variant_profile.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/program_env.h"
#include "platform/program_runner.h"
#include "platform/system_log.h"
#include "platform/unsent_log.h"

namespace door {

// What --resend works with: no terminal, no caller's line.
struct ResendDevices {
  Files& files;
  ProgramEnv& env;
  ProgramRunner& runner;
  UnsentLog& unsent;
  SystemLog& systemLog;
  LogFile* log;  // the visit log of --log, open; none without it
};

// How --resend ends.
inline constexpr int kResendNothingLeft = 0;
inline constexpr int kResendSomethingLeft = 1;
// Another --resend runs in the directory: try again later.
inline constexpr int kResendBusy = 75;

// Hands each request UNSENT.LOG holds to KVRN3.BAT again, one at a time, as
// a visit would: the line's words as its arguments, the same interpreter,
// environment and hang-up grace (from the start: nobody waits for it). Each
// is taken out of UNSENT.LOG before it runs and put back at its end when
// the batch file did not take it (it could not start, asked to be tried
// again later, or the grace or a signal ended it), so no request is run
// twice or lost, whatever visits add meanwhile. An ending signal stops it
// after the request in hand; the rest stay. One line a request goes to
// print and to the log. Returns kResendNothingLeft, kResendSomethingLeft
// or kResendBusy.
int resendRequests(const VariantProfile& profile, const ResendDevices& devices,
                   const std::function<void(const std::string&)>& print);

}  // namespace door
