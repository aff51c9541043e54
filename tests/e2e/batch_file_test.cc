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

// A visit with --log whose batch file is the script, the caller's request
// made and the batch file seen running: it wrote the file marker (what that
// holds is in marked). The hang-up grace is a second, so no test waits for
// the operator's minutes.
class RunningBatchFile {
 public:
  // files_ is made first (it is declared first): both of the visit's
  // arguments read it, in an order the language leaves open.
  RunningBatchFile(const std::string& script, const std::string& marker, bool ownTerminal = false)
      : files_(filesFor(ownTerminal)), visit_("KVRN2", files_, setupWith(script, ownTerminal)) {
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
  std::string log() { return door().readFile("visits.log").value_or(""); }

 private:
  static VisitFiles filesFor(bool ownTerminal) {
    VisitFiles files;
    if (ownTerminal) files.config.port = "/dev/stdin";
    return files;
  }
  SessionSetup setupWith(const std::string& script, bool ownTerminal) {
    SessionSetup setup = visitSetup("KVRN2", files_);
    setup.files["KVRN3.BAT"] = script;
    setup.arguments = {"--log", "visits.log"};
    setup.environment["KVRN_HANGUP_GRACE"] = "1";
    setup.callerOnOwnTerminal = ownTerminal;
    return setup;
  }

  VisitFiles files_;
  ScriptedVisit visit_;
  std::string marked_;
};

// The request as UNSENT.LOG keeps it: the port's last character is 2 for
// COM2, n for /dev/stdin.
std::string keptRequest(bool ownTerminal = false) {
  return std::string("GAME.ZIP ") + (ownTerminal ? "n" : "2") + " 2400 VOL7\r\n";
}

struct SignalCase {
  const char* name;
  int signal;
  const char* signalName;
  const char* batch = "";
};

// Failure messages name the case.
void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class BatchFileSignalTest : public ::testing::TestWithParam<SignalCase> {};

// The BBS or the system asks the door to end while the batch file hangs:
// the batch file's whole process group ends at once (SIGKILL for what
// ignores SIGTERM), its request is kept in UNSENT.LOG, then the door ends
// as those signals end it elsewhere: status 0, no more texts for the
// caller, the operator's terminal given back, the end logged.
TEST_P(BatchFileSignalTest, EndingSignalEndsTheBatchFileKeepsTheRequestAndEndsTheDoor) {
  const SignalCase& c = GetParam();
  RunningBatchFile batch(std::string(c.batch) + "sleep 100000 &\necho $! > JOB.PID\nwait\n",
                         "JOB.PID");
  ASSERT_EQ(::kill(batch.door().pid(), c.signal), 0);
  batch.visit().ended();
  EXPECT_TRUE(batch.door().terminalGivenBack());
  const pid_t job = std::atoi(batch.marked().c_str());
  ASSERT_GT(job, 0);
  EXPECT_TRUE(fakes::processEndsSoon(job)) << "the batch file's job still runs";
  EXPECT_EQ(batch.door().readFile("UNSENT.LOG"), keptRequest());
  const std::string name = std::string("SIG") + c.signalName;
  EXPECT_NE(batch.log().find("(ended by " + name + ") kept in UNSENT.LOG\n"), std::string::npos)
      << batch.log();
  EXPECT_TRUE(batch.log().ends_with(": end signal " + name + "\n")) << batch.log();
}

INSTANTIATE_TEST_SUITE_P(
    EndingSignals, BatchFileSignalTest,
    ::testing::Values(SignalCase{"Term", SIGTERM, "TERM"}, SignalCase{"Int", SIGINT, "INT"},
                      SignalCase{"Quit", SIGQUIT, "QUIT"}, SignalCase{"Alrm", SIGALRM, "ALRM"},
                      SignalCase{"Usr1", SIGUSR1, "USR1"}, SignalCase{"Usr2", SIGUSR2, "USR2"},
                      SignalCase{"TermIgnored", SIGTERM, "TERM", "trap '' TERM HUP INT\n"}),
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

struct HangUpCase {
  const char* name;
  bool signal;       // SIGHUP to the door, else the caller's line closed
  bool ownTerminal;  // the caller on the door's own terminal
};

void PrintTo(const HangUpCase& c, std::ostream* out) {
  *out << c.name;
}

class BatchFileHangUpTest : public ::testing::TestWithParam<HangUpCase> {
 protected:
  void hangUp(RunningBatchFile& batch) {
    if (GetParam().signal) {
      ASSERT_EQ(::kill(batch.door().pid(), SIGHUP), 0);
    } else {
      batch.door().hangUp();
    }
  }
};

// A caller who hangs up while the batch file runs does not stop it: the
// door waits for it (it may be restoring), keeps nothing, then ends for the
// hang-up.
TEST_P(BatchFileHangUpTest, HangUpLetsTheBatchFileFinish) {
  RunningBatchFile batch("echo started > STARTED.TXT\nsleep 0.7\necho done > DONE.TXT\n",
                         "STARTED.TXT", GetParam().ownTerminal);
  hangUp(batch);
  EXPECT_EQ(batch.door().waitForExit(), 0);
  EXPECT_EQ(batch.door().readFile("DONE.TXT"), "done\n");
  EXPECT_FALSE(batch.door().readFile("UNSENT.LOG"));
  EXPECT_NE(batch.log().find("\"VOL7\" exit 0\n"), std::string::npos) << batch.log();
  EXPECT_TRUE(batch.log().ends_with(": end hang-up\n")) << batch.log();
  EXPECT_TRUE(batch.door().terminalGivenBack());
}

// One that outlasts the grace is ended as for SIGTERM, and its request is
// kept.
TEST_P(BatchFileHangUpTest, BatchFilePastTheGraceIsEndedAndItsRequestKept) {
  RunningBatchFile batch("echo started > STARTED.TXT\nsleep 100000\necho done > DONE.TXT\n",
                         "STARTED.TXT", GetParam().ownTerminal);
  hangUp(batch);
  EXPECT_EQ(batch.door().waitForExit(), 0);
  EXPECT_FALSE(batch.door().readFile("DONE.TXT"));
  EXPECT_EQ(batch.door().readFile("UNSENT.LOG"), keptRequest(GetParam().ownTerminal));
  EXPECT_NE(batch.log().find("exit 143 (ended by hang-up) kept in UNSENT.LOG\n"), std::string::npos)
      << batch.log();
  EXPECT_TRUE(batch.log().ends_with(": end hang-up\n")) << batch.log();
}

INSTANTIATE_TEST_SUITE_P(SignalAndLine, BatchFileHangUpTest,
                         ::testing::Values(HangUpCase{"Sighup", true, false},
                                           HangUpCase{"LineClosed", false, false},
                                           HangUpCase{"SighupOwnTerminal", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without COMSPEC a batch file with its own "#!" line is run by it, with
// the same words: bash syntax works where /bin/sh would refuse it.
TEST(BatchFileTest, OwnInterpreterLineRunsTheBatchFile) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.files["KVRN3.BAT"] =
      "#!/bin/bash\nwords=(\"$@\")\nprintf '[%s]\\n' \"${words[@]}\" > ARGS.TXT\n"
      "echo \"$BASH_VERSION\" > SHELL.TXT\n";
  ScriptedVisit visit("KVRN2", files, setup);
  visit.request("GAME.ZIP", "VOL7");
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[GAME.ZIP]\n[2]\n[2400]\n[VOL7]\n");
  EXPECT_NE(visit.door().readFile("SHELL.TXT").value_or("\n"), "\n");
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
