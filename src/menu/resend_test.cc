#include "menu/resend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;

const std::vector<std::string> kShell{"/bin/sh", "KVRN3.BAT"};

std::vector<std::string> batchRun(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = kShell;
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// A door directory with its batch file and what UNSENT.LOG holds.
struct ResendDirectory {
  ResendDirectory() {
    fake.files.contents["KVRN3.BAT"] = "exit 0\n";
    unsent() = "GAME.ZIP 2 2400 VOL7\r\nBUSY.ZIP 2 2400 V2\r\nDOC.TXT 1 300\r\n";
  }

  int resend(LogFile* log = nullptr) {
    printed.clear();
    return resendRequests(vorbeckProfile(),
                          {fake.files, fake.env, fake.runner, fake.unsent, fake.systemLog, log},
                          [this](const std::string& line) { printed.push_back(line); });
  }
  std::string& unsent() { return fake.files.contents["UNSENT.LOG"]; }

  FakePlatform fake;
  std::vector<std::string> printed;
};

class ResendTest : public ::testing::Test, protected ResendDirectory {};

// Each request goes to the batch file with its words, one at a time, nobody
// waiting for it; the one that asks to be tried later stays, alone, and is
// tried again the next time.
TEST_F(ResendTest, EachRequestIsHandedOverAndOnlyTheNotTakenStay) {
  fake.runner.onRun = [](const std::vector<std::string>& argv) {
    return argv[2] == "BUSY.ZIP" ? 75 : 0;
  };
  EXPECT_EQ(resend(), kResendSomethingLeft);
  EXPECT_EQ(fake.runner.runs,
            (std::vector<std::vector<std::string>>{batchRun({"GAME.ZIP", "2", "2400", "VOL7"}),
                                                   batchRun({"BUSY.ZIP", "2", "2400", "V2"}),
                                                   batchRun({"DOC.TXT", "1", "300"})}));
  EXPECT_EQ(fake.runner.gracedAtOnce, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "GAME.ZIP 2 2400 VOL7: exit 0",
                         "BUSY.ZIP 2 2400 V2: exit 75 (try again later) kept in UNSENT.LOG",
                         "DOC.TXT 1 300: exit 0"}));
  EXPECT_EQ(unsent(), "BUSY.ZIP 2 2400 V2\r\n");

  EXPECT_EQ(resend(), kResendSomethingLeft);
  EXPECT_EQ(fake.runner.runs.size(), 4u);
  EXPECT_EQ(unsent(), "BUSY.ZIP 2 2400 V2\r\n");

  fake.runner.onRun = {};
  EXPECT_EQ(resend(), kResendNothingLeft);
  EXPECT_EQ(unsent(), "");
  EXPECT_EQ(resend(), kResendNothingLeft);
  EXPECT_EQ(printed, std::vector<std::string>{"UNSENT.LOG holds no request"});
  EXPECT_EQ(fake.runner.runs.size(), 5u);
}

// What the batch file did not take stays, whichever way it was not taken.
TEST_F(ResendTest, RequestsNotTakenStayInUnsentLog) {
  const struct {
    std::string name;
    std::function<void(FakePlatform&)> setUp;
    std::string said;
  } cases[] = {
      {"no batch file", [](FakePlatform& f) { f.files.contents.erase("KVRN3.BAT"); },
       "not run (KVRN3.BAT not found)"},
      {"no interpreter", [](FakePlatform& f) { f.runner.missing.insert("/bin/sh"); },
       "not run (/bin/sh: Error 53: File not found)"},
      {"grace",
       [](FakePlatform& f) {
         f.runner.end.exitStatus = 143;
         f.runner.end.endedBy = "the grace";
       },
       "exit 143 (ended by the grace)"},
      {"signal",
       [](FakePlatform& f) {
         f.runner.end.exitStatus = 143;
         f.runner.end.endedBy = "SIGTERM";
       },
       "exit 143 (ended by SIGTERM)"},
  };
  for (const auto& c : cases) {
    ResendDirectory directory;
    directory.unsent() = "GAME.ZIP 2 2400 VOL7\r\n";
    c.setUp(directory.fake);
    EXPECT_EQ(directory.resend(), kResendSomethingLeft) << c.name;
    EXPECT_EQ(directory.printed,
              std::vector<std::string>{"GAME.ZIP 2 2400 VOL7: " + c.said + " kept in UNSENT.LOG"})
        << c.name;
    EXPECT_EQ(directory.unsent(), "GAME.ZIP 2 2400 VOL7\r\n") << c.name;
  }
}

// Requests a visit adds while a batch file runs are kept, not run: they
// are the next --resend's. An ending signal stops it after the request in
// hand, and the rest stay untried.
TEST_F(ResendTest, RequestsAddedMeanwhileStayAndASignalStopsAfterTheOneInHand) {
  fake.runner.onRun = [this](const std::vector<std::string>& argv) {
    if (argv[2] == "GAME.ZIP") fake.unsent.appendRequest("NEW.ZIP 2 2400");
    if (argv[2] == "BUSY.ZIP") fake.env.terminate = true;
    return 0;
  };
  EXPECT_EQ(resend(), kResendSomethingLeft);
  EXPECT_EQ(fake.runner.runs.size(), 2u);
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "GAME.ZIP 2 2400 VOL7: exit 0", "BUSY.ZIP 2 2400 V2: exit 0",
                         "Ended by SIGTERM: 1 request not tried, still in UNSENT.LOG"}));
  EXPECT_EQ(unsent(), "DOC.TXT 1 300\r\nNEW.ZIP 2 2400\r\n");
}

TEST_F(ResendTest, OneAtATimeInADirectory) {
  fake.unsent.resendRunsElsewhere = true;
  EXPECT_EQ(resend(), kResendBusy);
  EXPECT_EQ(printed, std::vector<std::string>{
                         "Another --resend is running in this directory; nothing done"});
  EXPECT_TRUE(fake.runner.runs.empty());
}

// A request that cannot go back into UNSENT.LOG is not lost: the system
// log has it. The visit log has a line for each request and the batch
// file's output after it.
TEST_F(ResendTest, EachRequestIsLoggedAndOneNotKeptGoesToTheSystemLog) {
  fake.runner.onRun = [this](const std::vector<std::string>& argv) {
    fake.files.failingCloses.insert("UNSENT.LOG");
    return argv[2] == "GAME.ZIP" ? 75 : 0;
  };
  fake.runner.end.outputLines = {"restored"};
  unsent() = "GAME.ZIP 2 2400 VOL7\r\nDOC.TXT 1 300\r\n";
  EXPECT_EQ(resend(&fake.log), kResendSomethingLeft);
  const std::string stamp = "2026-12-23 10:00:00 KVRN2[4711]: ";
  EXPECT_EQ(
      fake.log.lines,
      (std::vector<std::string>{
          stamp + "resend \"GAME.ZIP 2 2400 VOL7\" exit 75 (try again later) not kept (Error 61: "
                  "Disk full (UNSENT.LOG))",
          stamp + "batch output \"restored\"", stamp + "resend \"DOC.TXT 1 300\" exit 0",
          stamp + "batch output \"restored\""}));
  EXPECT_EQ(fake.systemLog.texts(),
            std::vector<std::string>{"request not kept (--resend; UNSENT.LOG: Error 61: Disk full "
                                     "(UNSENT.LOG)): \"GAME.ZIP 2 2400 VOL7\""});
}

}  // namespace
}  // namespace door
