#include "menu/resend.h"

#include <vector>

#include "core/visit_log.h"
#include "menu/command_interpreter.h"
#include "platform/errors.h"

namespace door {
namespace {

constexpr char kBatchFile[] = "KVRN3.BAT";
constexpr char kUnsentFile[] = "UNSENT.LOG";
// What the runner says of a run whose grace ran out; here it runs from the
// start.
constexpr char kGraceOver[] = "hang-up";

std::string requestsText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " request" : " requests");
}

class Resend {
 public:
  Resend(const VariantProfile& profile, const ResendDevices& devices,
         const std::function<void(const std::string&)>& print)
      : profile_(profile), devices_(devices), print_(print) {}

  int run() {
    if (!devices_.unsent.claimForResend()) {
      print_("Another --resend is running in this directory; nothing done");
      return kResendBusy;
    }
    std::vector<std::string> requests;
    try {
      requests = devices_.unsent.requests();
    } catch (const RuntimeError& error) {
      print_(std::string(kUnsentFile) + " not read: " + errorText(error));
      return kResendSomethingLeft;
    }
    if (requests.empty()) {
      print_(std::string(kUnsentFile) + " holds no request");
      return kResendNothingLeft;
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
      if (devices_.env.terminationRequested()) {
        print_("Ended by " + std::string(devices_.env.endSignal()) + ": " +
               requestsText(requests.size() - i) + " not tried, still in " + kUnsentFile);
        break;
      }
      if (!handOver(requests[i])) break;
    }
    return nothingLeft() ? kResendNothingLeft : kResendSomethingLeft;
  }

 private:
  // One request: out of UNSENT.LOG, to the batch file, and back in when the
  // batch file did not take it. False when UNSENT.LOG cannot be rewritten:
  // then nothing more is tried.
  bool handOver(const std::string& request) {
    try {
      // Taken out by hand meanwhile: not there to be sent.
      if (!devices_.unsent.takeOutRequest(request)) return true;
    } catch (const RuntimeError& error) {
      print_(request + ": not tried, " + kUnsentFile + " cannot be rewritten: " + errorText(error));
      return false;
    }
    std::vector<std::string> words{kBatchFile};
    const std::vector<std::string> arguments = commandWords(request);
    words.insert(words.end(), arguments.begin(), arguments.end());
    const CommandOutcome outcome =
        runBatchFileUnwatched({devices_.files, devices_.env, devices_.runner}, words);
    std::string said = outcomeText(outcome);
    if (!(outcome.ran && requestTaken(outcome.end))) {
      said += " " + keep(request);
    }
    print_(request + ": " + said);
    log("resend " + quotedForLog(request) + " " + said);
    for (const std::string& event : outputEvents(outcome.end)) log(event);
    return true;
  }

  // Kept ones and those visits added meanwhile are all still to be sent.
  bool nothingLeft() {
    try {
      return devices_.unsent.requests().empty();
    } catch (const RuntimeError&) {
      return false;
    }
  }

  static std::string outcomeText(const CommandOutcome& outcome) {
    if (!outcome.ran) return "not run (" + outcome.problem + ")";
    const ProgramEnd& end = outcome.end;
    std::string text = "exit " + std::to_string(end.exitStatus);
    if (end.endedBy == kGraceOver) {
      text += " (ended by the grace)";
    } else if (!end.endedBy.empty()) {
      text += " (ended by " + end.endedBy + ")";
    } else if (!requestTaken(end)) {
      text += " (try again later)";
    }
    return text;
  }

  // Back in UNSENT.LOG, at its end; a request that cannot go back is in
  // the system log, where it is not lost.
  std::string keep(const std::string& request) {
    try {
      devices_.unsent.appendRequest(request);
      return std::string("kept in ") + kUnsentFile;
    } catch (const RuntimeError& error) {
      const std::string failure = errorText(error);
      devices_.systemLog.report(SystemLog::Priority::error,
                                "request not kept (--resend; " + std::string(kUnsentFile) + ": " +
                                    failure + "): " + quotedForLog(request));
      return "not kept (" + failure + ")";
    }
  }

  // A log that does not take a line changes nothing; its first fault is
  // told once.
  void log(const std::string& event) {
    if (devices_.log == nullptr) return;
    const std::string fault = logProgramEvent(*devices_.log, profile_.program, event);
    if (fault.empty() || logFaultTold_) return;
    logFaultTold_ = true;
    print_("Visit log not written (" + fault + ")");
  }

  const VariantProfile& profile_;
  const ResendDevices& devices_;
  const std::function<void(const std::string&)>& print_;
  bool logFaultTold_ = false;
};

}  // namespace

int resendRequests(const VariantProfile& profile, const ResendDevices& devices,
                   const std::function<void(const std::string&)>& print) {
  return Resend(profile, devices, print).run();
}

}  // namespace door
