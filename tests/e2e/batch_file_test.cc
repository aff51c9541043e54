#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "e2e/caller_bytes.h"
#include "e2e/visit.h"
#include "fakes/process_end.h"

namespace door::e2e {
namespace {

constexpr const char* kRestored = "                   Your File Should Be Restored";

// The file's contents once the door directory holds it (non-empty).
std::optional<std::string> awaitFile(DoorSession& door, const std::string& name) {
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < giveUp) {
    const std::optional<std::string> text = door.readFile(name);
    if (text && !text->empty()) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// A visit whose batch file is the script, the caller's request made and
// the batch file seen running: it wrote the file marker (what that holds is
// in marked).
class RunningBatchFile {
 public:
  RunningBatchFile(const std::string& script, const std::string& marker)
      : visit_("KVRN2", files_, setupWith(script)) {
    visit_.answer("3", kMenuPromptColour);
    visit_.expect(visit_.bytes().prompt(files_.menu.lines[5] + " ", 7));
    visit_.answer("GAME.ZIP", 7);
    visit_.expect(visit_.bytes().prompt(files_.menu.lines[6] + " ", 4));
    visit_.answer("VOL7", 4);
    marked_ = awaitFile(visit_.door(), marker).value_or("");
    if (marked_.empty()) throw std::runtime_error("the batch file did not start");
  }

  ScriptedVisit& visit() { return visit_; }
  DoorSession& door() { return visit_.door(); }
  const std::string& marked() const { return marked_; }

 private:
  SessionSetup setupWith(const std::string& script) {
    SessionSetup setup = visitSetup("KVRN2", files_);
    setup.files["KVRN3.BAT"] = script;
    return setup;
  }

  VisitFiles files_;
  ScriptedVisit visit_;
  std::string marked_;
};

struct SignalCase {
  const char* name;
  int signal;
  const char* batch;
};

// Failure messages name the case.
void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class BatchFileSignalTest : public ::testing::TestWithParam<SignalCase> {};

// The BBS asks the door to end while the batch file hangs: the batch
// file's whole process group ends (SIGKILL for what ignores SIGTERM), then
// the door, as those signals end it elsewhere: status 0, no more texts for
// the caller, the operator's terminal given back.
TEST_P(BatchFileSignalTest, TerminationEndsTheBatchFileAndTheDoor) {
  const SignalCase& c = GetParam();
  RunningBatchFile batch(std::string(c.batch) + "sleep 100000 &\necho $! > JOB.PID\nwait\n",
                         "JOB.PID");
  ASSERT_EQ(::kill(batch.door().pid(), c.signal), 0);
  batch.visit().ended();
  EXPECT_TRUE(batch.door().terminalGivenBack());
  const pid_t job = std::atoi(batch.marked().c_str());
  ASSERT_GT(job, 0);
  EXPECT_TRUE(fakes::processEndsSoon(job)) << "the batch file's job still runs";
}

INSTANTIATE_TEST_SUITE_P(
    HangUpAndTerminate, BatchFileSignalTest,
    ::testing::Values(SignalCase{"Term", SIGTERM, ""}, SignalCase{"Hup", SIGHUP, ""},
                      SignalCase{"TermIgnored", SIGTERM, "trap '' TERM HUP\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A door killed outright does not leave its batch file running unknown:
// the batch file gets SIGTERM.
TEST(BatchFileTest, DoorKilledSendsTheBatchFileSigterm) {
  RunningBatchFile batch(
      "trap 'echo TERM > GOT.TXT; exit 0' TERM\necho started > STARTED.TXT\n"
      "while :; do sleep 0.1; done\n",
      "STARTED.TXT");
  ASSERT_EQ(::kill(batch.door().pid(), SIGKILL), 0);
  EXPECT_EQ(batch.door().waitForExit(), 128 + SIGKILL);
  EXPECT_EQ(awaitFile(batch.door(), "GOT.TXT"), "TERM\n");
}

// A caller who hangs up while the batch file runs does not stop it: the
// door waits for it (it may be restoring), then ends for the lost carrier.
TEST(BatchFileTest, HangUpWaitsForTheBatchFile) {
  RunningBatchFile batch("echo started > STARTED.TXT\nsleep 1\necho done > DONE.TXT\n",
                         "STARTED.TXT");
  batch.door().hangUp();
  EXPECT_EQ(batch.door().waitForExit(), 0);
  EXPECT_EQ(batch.door().readFile("DONE.TXT"), "done\n");
}

// The operator's F8 while the batch file runs does not end the visit: the
// caller hears that the file should be restored and answers the closing
// question; a later F8 works as ever.
TEST(BatchFileTest, HotKeyWhileTheBatchFileRunsIsDropped) {
  RunningBatchFile batch("echo started > STARTED.TXT\nsleep 0.5\n", "STARTED.TXT");
  ScriptedVisit& visit = batch.visit();
  visit.door().pressF8();
  visit.expect(visit.bytes().line(kRestored, 1) +
               visit.bytes().prompt(visit.profile().closingPrompt, 12));
  visit.answer("N", 12);
  visit.mainScreenAgain(12);
  visit.door().pressF8();
  visit.goodbye();
  visit.ended();
}

// The batch file has no controlling terminal: /dev/tty cannot be opened,
// so nothing it writes there reaches the caller on the door's own terminal
// or the operator's terminal raw. It leads a session of its own and reads
// /dev/null.
TEST(BatchFileTest, BatchFileHasNoTerminal) {
  for (const bool ownTerminal : {true, false}) {
    SCOPED_TRACE(ownTerminal ? "caller on the door's own terminal" : "caller on a serial line");
    VisitFiles files;
    if (ownTerminal) files.config.port = "/dev/stdin";
    SessionSetup setup = visitSetup("KVRN2", files);
    setup.callerOnOwnTerminal = ownTerminal;
    setup.files["KVRN3.BAT"] =
        "cat /proc/$$/stat > STAT.TXT\necho $$ > BATCH.PID\nreadlink /proc/$$/fd/0 > INPUT.TXT\n"
        "if printf 'TTY\\033[2JLEAK\\n' > /dev/tty; then echo opened; else echo refused; fi"
        " > TTY.TXT\n";
    ScriptedVisit visit("KVRN2", files, setup);
    visit.request("GAME.ZIP", "VOL7");
    visit.closingAnswer("Y");
    visit.goodbye();
    visit.ended();

    EXPECT_EQ(visit.door().readFile("TTY.TXT"), "refused\n");
    EXPECT_EQ(visit.door().readFile("INPUT.TXT"), "/dev/null\n");
    EXPECT_EQ(visit.door().consoleBytes().find("LEAK"), std::string::npos);
    const std::string stat = visit.door().readFile("STAT.TXT").value_or("");
    const std::string pid = visit.door().readFile("BATCH.PID").value_or("");
    ASSERT_NE(stat.rfind(')'), std::string::npos) << stat;
    // After the name: state, parent, process group, session, terminal.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state, parent, group, session, terminal;
    fields >> state >> parent >> group >> session >> terminal;
    EXPECT_EQ(group + "\n", pid);
    EXPECT_EQ(session + "\n", pid);
    EXPECT_EQ(terminal, "0");
  }
}

}  // namespace
}  // namespace door::e2e
