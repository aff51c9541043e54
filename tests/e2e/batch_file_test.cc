#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
// holds is in marked). The hang-up grace is a second unless given, so no
// test waits for the operator's minutes.
class RunningBatchFile {
 public:
  // files_ is made first (it is declared first): both of the visit's
  // arguments read it, in an order the language leaves open.
  RunningBatchFile(const std::string& script, const std::string& marker, bool ownTerminal = false,
                   const std::string& grace = "1")
      : files_(filesFor(ownTerminal)),
        visit_("KVRN2", files_, setupWith(script, ownTerminal, grace)) {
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
  SessionSetup setupWith(const std::string& script, bool ownTerminal, const std::string& grace) {
    SessionSetup setup = visitSetup("KVRN2", files_);
    setup.files["KVRN3.BAT"] = script;
    setup.arguments = {"--log", "visits.log"};
    setup.environment["KVRN_HANGUP_GRACE"] = grace;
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

// The lines of the log that hold the text, in order.
std::size_t lineWith(const std::string& log, const std::string& text) {
  const std::size_t at = log.find(text);
  return at == std::string::npos ? at : log.rfind('\n', at) + 1;
}

// How the door is ended while the batch file runs.
enum class Ending { signal, hangUpThenTerm, lineClosed, groupKilled };

struct EndingCase {
  const char* name;
  Ending ending;
  int signal = 0;            // for Ending::signal
  const char* endLine = "";  // the visit log's end line, none when killed
  bool ownTerminal = false;
  bool batchIgnoresTerm = false;
};

// Failure messages name the case.
void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

void endTheDoor(RunningBatchFile& batch, const EndingCase& c) {
  DoorSession& door = batch.door();
  switch (c.ending) {
    case Ending::signal:
      ASSERT_EQ(::kill(door.pid(), c.signal), 0);
      break;
    case Ending::hangUpThenTerm:
      // As a BBS does when the caller has gone: the line closed with
      // SIGHUP, SIGTERM after it.
      door.hangUp();
      ::kill(door.pid(), SIGHUP);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      ::kill(door.pid(), SIGTERM);
      break;
    case Ending::lineClosed:
      door.hangUp();
      break;
    case Ending::groupKilled:
      ASSERT_EQ(::kill(-door.pid(), SIGKILL), 0);
      break;
  }
}

class BatchFileOutlivesTheDoorTest : public ::testing::TestWithParam<EndingCase> {};

// However the door is ended while its three-second batch file runs (a
// signal, the BBS's hang-up, its process group killed), it ends at once,
// long before the batch file: status 0, terminal given back, its end line
// in the visit log. The batch file goes on to its end in the meantime, held
// by the door's keeper, which writes the request's line after the door's
// end line; nothing is kept, nothing left running.
TEST_P(BatchFileOutlivesTheDoorTest, DoorEndsAtOnceAndTheBatchFileRunsToItsEnd) {
  const EndingCase& c = GetParam();
  RunningBatchFile batch(
      "echo started > STARTED.TXT\nsleep 3\necho done > DONE.TXT\necho finished\n", "STARTED.TXT",
      c.ownTerminal, "60");
  endTheDoor(batch, c);
  const std::optional<int> status = batch.door().waitForExit();
  EXPECT_EQ(status, c.ending == Ending::groupKilled ? 128 + SIGKILL : 0);
  // Gone before the batch file's end.
  EXPECT_FALSE(batch.door().readFile("DONE.TXT")) << "the door waited for the batch file";
  if (c.ending != Ending::groupKilled) {
    EXPECT_TRUE(batch.door().terminalGivenBack());
  }
  EXPECT_TRUE(batch.door().nothingRunsHereSoon()) << "the keeper or the batch file still runs";
  EXPECT_EQ(batch.door().readFile("DONE.TXT"), "done\n");
  EXPECT_FALSE(batch.door().readFile("UNSENT.LOG"));
  const std::string log = batch.log();
  const std::size_t request = lineWith(log, "request \"GAME.ZIP\" \"VOL7\" exit 0\n");
  ASSERT_NE(request, std::string::npos) << log;
  EXPECT_NE(log.find("batch output \"finished\"\n", request), std::string::npos) << log;
  if (*c.endLine != '\0') {
    const std::size_t end = lineWith(log, std::string(": end ") + c.endLine + "\n");
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(end, request) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BatchFileOutlivesTheDoorTest,
    ::testing::Values(EndingCase{"Term", Ending::signal, SIGTERM, "signal SIGTERM"},
                      EndingCase{"Int", Ending::signal, SIGINT, "signal SIGINT"},
                      EndingCase{"Usr1", Ending::signal, SIGUSR1, "signal SIGUSR1"},
                      EndingCase{"Sighup", Ending::signal, SIGHUP, "hang-up"},
                      EndingCase{"SighupOwnTerminal", Ending::signal, SIGHUP, "hang-up", true},
                      EndingCase{"HangUpThenTerm", Ending::hangUpThenTerm, 0, "hang-up"},
                      EndingCase{"LineClosed", Ending::lineClosed, 0, "hang-up"},
                      EndingCase{"GroupKilled", Ending::groupKilled, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class BatchFilePastTheGraceTest : public ::testing::TestWithParam<EndingCase> {};

// A batch file that does not end within the grace (a second here) after
// the door has gone is ended (SIGTERM, SIGKILL for one that ignores it)
// and its request kept in UNSENT.LOG, once.
TEST_P(BatchFilePastTheGraceTest, BatchFileIsEndedAndItsRequestKeptOnce) {
  const EndingCase& c = GetParam();
  const std::string trap = c.batchIgnoresTerm ? "trap '' TERM HUP INT\n" : "";
  RunningBatchFile batch(trap + "echo started > STARTED.TXT\nwhile :; do sleep 1; done\n",
                         "STARTED.TXT", c.ownTerminal);
  endTheDoor(batch, c);
  EXPECT_EQ(batch.door().waitForExit(), 0);
  EXPECT_TRUE(batch.door().nothingRunsHereSoon()) << "the keeper or the batch file still runs";
  EXPECT_EQ(batch.door().readFile("UNSENT.LOG"), keptRequest(c.ownTerminal));
  const std::string log = batch.log();
  const std::string status = c.batchIgnoresTerm ? "exit 137" : "exit 143";
  EXPECT_NE(log.find(status + " (ended by the grace after " + c.endLine + ") kept in UNSENT.LOG\n"),
            std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BatchFilePastTheGraceTest,
    ::testing::Values(EndingCase{"Term", Ending::signal, SIGTERM, "SIGTERM"},
                      EndingCase{"Sighup", Ending::signal, SIGHUP, "hang-up"},
                      EndingCase{"SighupOwnTerminal", Ending::signal, SIGHUP, "hang-up", true},
                      EndingCase{"LineClosed", Ending::lineClosed, 0, "hang-up"},
                      EndingCase{"TermIgnored", Ending::signal, SIGHUP, "hang-up", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct HoldCase {
  const char* name;
  const char* step;  // where the door is held (tests/e2e/hold_shim.cc)
  bool batchFile;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.name;
}

class RequestInHandTest : public ::testing::TestWithParam<HoldCase> {};

// The door held at a step between the second answer's Enter and the batch
// file's start (PENDQ.DAT appended to, deleted, the batch file being
// started) and sent SIGTERM there ends as SIGTERM ends it, but the request
// is not lost: the batch file runs with it after the door has gone, or,
// without a batch file, the request is kept, once.
TEST_P(RequestInHandTest, SignalOnTheWayToTheBatchFileLosesNothing) {
  const HoldCase& c = GetParam();
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  if (!c.batchFile) {
    setup.templateDirectory.clear();
    setup.files.erase("KVRN3.BAT");
  }
  setup.arguments = {"--log", "visits.log"};
  setup.environment["LD_PRELOAD"] = KVRN_HOLD_SHIM;
  setup.environment["KVRN_HOLD"] = c.step;
  const char* asan = std::getenv("ASAN_OPTIONS");
  setup.environment["ASAN_OPTIONS"] =
      std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  ScriptedVisit visit("KVRN2", files, setup);
  const std::filesystem::path directory = visit.door().directory();
  ASSERT_EQ(::mkfifo((directory / "RELEASE.FIFO").c_str(), 0600), 0);

  visit.answer("3", kMenuPromptColour);
  visit.expect(visit.bytes().prompt(files.menu.lines[5] + " ", 7));
  visit.answer("GAME.ZIP", 7);
  visit.expect(visit.bytes().prompt(files.menu.lines[6] + " ", 4));
  visit.door().send("VOL7\r");
  ASSERT_EQ(awaitFile(visit.door(), "HELD.TXT"), "held\n") << "the door never got to " << c.step;
  ASSERT_EQ(::kill(visit.door().pid(), SIGTERM), 0);
  std::ofstream(directory / "RELEASE.FIFO") << "go";

  EXPECT_EQ(visit.door().waitForExit(), 0);
  EXPECT_TRUE(visit.door().nothingRunsHereSoon());
  const std::string log = visit.door().readFile("visits.log").value_or("");
  EXPECT_NE(log.find(": end signal SIGTERM\n"), std::string::npos) << log;
  if (c.batchFile) {
    EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[GAME.ZIP]\n[2]\n[2400]\n[VOL7]\n");
    EXPECT_FALSE(visit.door().readFile("UNSENT.LOG"));
    EXPECT_NE(log.find("request \"GAME.ZIP\" \"VOL7\" exit 0"), std::string::npos) << log;
  } else {
    EXPECT_EQ(visit.door().readFile("UNSENT.LOG"), keptRequest());
    EXPECT_NE(log.find("request \"GAME.ZIP\" \"VOL7\" not run (KVRN3.BAT not found) kept in "
                       "UNSENT.LOG"),
              std::string::npos)
        << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RequestInHandTest,
                         ::testing::Values(HoldCase{"Appended", "append", true},
                                           HoldCase{"Deleted", "delete", true},
                                           HoldCase{"Starting", "start", true},
                                           HoldCase{"DeletedNoBatchFile", "delete", false}),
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
