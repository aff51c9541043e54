#include "core/visit_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/door.h"
#include "fakes/fake_platform.h"
#include "program/assembled_door.h"
#include "program/start_door.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;

const std::string kStamp = "2026-12-23 10:00:00 KVRN2[4711]: ";
const std::string kStart = kStamp + "start caller \"Ada Lovelace\" rate 2400 remote ansi";
constexpr int kMinute = 60'000;

// A door directory with Ada Lovelace calling at 2400 on COM2, a five-minute
// idle limit and thirty minutes allowed; the log named on the command line.
void writeDoorDirectory(FakePlatform& fake) {
  fake.files.contents["KVRN.CFG"] = "CALLER.DAT\r\nCOM2\r\nExample BBS\r\n5\r\n30\r\n";
  fake.files.contents["MAIN.MNU"] =
      "1) Help\r\n2) Files\r\n3) Restore\r\n4) Leave\r\nChoice?\r\nFile name?\r\nVolume?\r\n";
  std::string record(128, ' ');
  record[11] = 'Y';
  record.replace(18, 5, " 2400");
  record.replace(84, 12, "Ada Lovelace");
  fake.files.contents["CALLER.DAT"] = record;
  fake.env.args = {"--log", "/var/log/kvrn.log"};
}

std::vector<std::string> loggedVisit(FakePlatform& fake) {
  EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0);
  return fake.log.lines;
}

TEST(VisitLogTest, EachWayOutIsLoggedAfterTheStart) {
  const struct {
    std::string name;
    std::function<void(FakePlatform&)> visit;
    std::string end;
  } cases[] = {
      {"choice 4", [](FakePlatform& f) { f.link.feed("4\r"); }, "choice 4"},
      {"F8", [](FakePlatform& f) { f.clock.at(kMinute, [&f] { f.keyboard.pressF8(); }); }, "F8"},
      {"idle", [](FakePlatform&) {}, "idle"},
      {"time limit",
       [](FakePlatform& f) { f.files.contents["KVRN.CFG"] = "CALLER.DAT,COM2,Example BBS,5,1"; },
       "time limit"},
      {"closing question", [](FakePlatform& f) { f.link.feed("3\r\rY\r"); }, "closing question"},
      {"hang-up", [](FakePlatform& f) { f.clock.at(kMinute, [&f] { f.link.carrier = false; }); },
       "hang-up"},
      {"signal", [](FakePlatform& f) { f.clock.at(kMinute, [&f] { f.env.terminate = true; }); },
       "signal SIGTERM"},
      {"SIGHUP",
       [](FakePlatform& f) {
         f.clock.at(kMinute, [&f] {
           f.env.terminate = true;
           f.env.signal = "SIGHUP";
         });
       },
       "hang-up"},
      {"receive fault",
       [](FakePlatform& f) {
         f.link.feed("4");
         f.link.failNextRead = true;
       },
       "error 57: Device I/O error"},
      // What began the end counts: F8 in the goodbye's wait says goodbye
      // again.
      {"F8 after choice 4",
       [](FakePlatform& f) {
         f.link.feed("4\r");
         f.clock.at(kMinute / 2, [&f] { f.keyboard.pressF8(); });
       },
       "choice 4"},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    writeDoorDirectory(fake);
    c.visit(fake);
    const std::vector<std::string> lines = loggedVisit(fake);
    ASSERT_GE(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines.front(), kStart) << c.name;
    EXPECT_EQ(lines.back(), kStamp + "end " + c.end) << c.name;
    EXPECT_EQ(fake.log.opened, std::vector<std::string>{"/var/log/kvrn.log"}) << c.name;
  }
}

// Both answers as typed, then the batch file's exit status and its output;
// a refused answer has no note, and a batch file that never ran or that the
// door ended says why and where the request went.
TEST(VisitLogTest, EachRequestIsLoggedWithItsAnswersAndWhatBecameOfIt) {
  const std::vector<std::string> twoLines{"Restored GAME.ZIP", "tab\there \"quoted\""};
  const struct {
    std::string keys;
    int exitStatus;
    bool batchFileThere;
    std::vector<std::string> requests;
    std::string endedBy = "";
    std::vector<std::string> output = {};
    std::size_t linesLeftOut = 0;
  } cases[] = {
      {"3\rGAME.ZIP\rVOL7\rY\r", 3, true, {"request \"GAME.ZIP\" \"VOL7\" exit 3"}},
      {"3\rGAME.ZIP\r\rN\r3\rdoc.txt\rx;y\rY\r",
       0,
       true,
       {"request \"GAME.ZIP\" \"\" exit 0", "request \"doc.txt\" \"x\" exit 0"}},
      {"3\r\rN\r3\r*.ZIP\rY\r", 0, true, {"request \"\" refused", "request \"*.ZIP\" refused"}},
      {"3\rGAME.ZIP\rVOL7\rY\r",
       0,
       false,
       {"request \"GAME.ZIP\" \"VOL7\" not run (KVRN3.BAT not found) kept in UNSENT.LOG"}},
      {"3\rGAME.ZIP\rVOL7\rY\r",
       143,
       true,
       {"request \"GAME.ZIP\" \"VOL7\" exit 143 (ended by hang-up) kept in UNSENT.LOG"},
       "hang-up"},
      {"3\rGAME.ZIP\rVOL7\rY\r",
       0,
       true,
       {"request \"GAME.ZIP\" \"VOL7\" exit 0", "batch output \"Restored GAME.ZIP\"",
        "batch output \"tab\\x09here \\\"quoted\\\"\"", "batch output: 7 more lines"},
       "",
       twoLines,
       7},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    writeDoorDirectory(fake);
    if (c.batchFileThere) fake.files.contents["KVRN3.BAT"] = "";
    fake.runner.end.endedBy = c.endedBy;
    fake.runner.end.outputLines = c.output;
    fake.runner.end.linesLeftOut = c.linesLeftOut;
    fake.runner.onRun = [&c](const std::vector<std::string>&) { return c.exitStatus; };
    fake.link.feed(c.keys);
    std::vector<std::string> expected{kStart};
    for (const std::string& request : c.requests) expected.push_back(kStamp + request);
    expected.push_back(kStamp + "end closing question");
    EXPECT_EQ(loggedVisit(fake), expected) << c.keys;
  }
}

TEST(VisitLogTest, AnErrorAtStartUpIsLoggedWithoutAStart) {
  FakePlatform fake;
  writeDoorDirectory(fake);
  fake.files.contents.erase("MAIN.MNU");
  EXPECT_EQ(loggedVisit(fake),
            std::vector<std::string>{kStamp + "end error 53: File not found (MAIN.MNU)"});
}

TEST(VisitLogTest, TheStartNamesTheNodeTheModeAndTheCallerAsTheDropFileGivesThem) {
  const struct {
    std::string dropFile;  // DOOR32.SYS
    std::string start;
  } cases[] = {
      {"0\r\n0\r\n0\r\n1\r\n9\r\nSam \"Q\" O'Neil\r\n\r\n100\r\n25\r\n0\r\n7\r\n",
       "2026-12-23 10:00:00 KVRN2[4711] node 7: start caller \"Sam \\\"Q\\\" O'Neil\" rate "
       "LOCAL local plain"},
      {"2\r\n0\r\n38400\r\n1\r\n9\r\nJos\x82\r\n\r\n100\r\n25\r\n1\r\n12\r\n",
       "2026-12-23 10:00:00 KVRN2[4711] node 12: start caller \"Jos\xc3\xa9\" rate 38400 remote "
       "ansi"},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    writeDoorDirectory(fake);
    fake.files.contents["DOOR32.SYS"] = c.dropFile;
    fake.env.args.insert(fake.env.args.end(), {"--drop-file", "DOOR32.SYS"});
    fake.link.feed("4\r");
    fake.keyboard.type("4\r");
    const std::vector<std::string> lines = loggedVisit(fake);
    ASSERT_FALSE(lines.empty()) << c.start;
    EXPECT_EQ(lines.front(), c.start);
  }
}

// An idle limit or an allowance that ends the visit at once is told before
// the end comes, so that "end idle" or "end time limit" has its reason.
TEST(VisitLogTest, AnUnusableLimitIsToldRightAfterTheStart) {
  const struct {
    std::string idle, allowed;
    std::vector<std::string> told;
  } cases[] = {
      {"5", "30", {}},
      {"abc",
       "30",
       {kStamp + "idle limit \"abc\" is no number, so 0 minutes: a remote caller is logged off "
                 "at the first prompt, within a second, before he can answer"}},
      {"0",
       "-1",
       {kStamp + "idle limit \"0\" is 0 minutes: a remote caller is logged off at the first "
                 "prompt, within a second, before he can answer",
        kStamp + "minutes allowed \"-1\" is below 0 minutes: the caller has no time, a visit "
                 "ends during the main screen without the goodbye"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idle + " " + c.allowed);
    FakePlatform fake;
    writeDoorDirectory(fake);
    fake.files.contents["KVRN.CFG"] =
        "CALLER.DAT\r\nCOM2\r\nExample BBS\r\n" + c.idle + "\r\n" + c.allowed + "\r\n";
    fake.link.feed("4\r");
    const std::vector<std::string> lines = loggedVisit(fake);
    ASSERT_GE(lines.size(), c.told.size() + 2);
    EXPECT_EQ(lines.front(), kStart);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + c.told.size()),
              c.told);
    EXPECT_TRUE(lines[1 + c.told.size()].starts_with(kStamp + "end ")) << lines[1 + c.told.size()];
  }
}

TEST(VisitLogTest, CallersTextCannotBreakOrForgeALine) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"GAME.ZIP", "\"GAME.ZIP\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"x\r\n2026-12-23 KVRN2[1]: end F8", "\"x\\x0D\\x0A2026-12-23 KVRN2[1]: end F8\""},
      {std::string("\x1b[2J\x7f\0", 6), "\"\\x1B[2J\\x7F\\x00\""},
      {"\x80\xe1", "\"\xc3\x87\xc3\x9f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedForLog(c.text), c.quoted) << c.quoted;
}

// Texts from files and programs (a "#!" line's CR, a name with an escape
// sequence) are not quoted as the caller's are, but their control codes
// are escaped all the same, in both logs.
TEST(VisitLogTest, NoControlCodeReachesALogLineRaw) {
  FakePlatform fake;
  writeDoorDirectory(fake);
  AssembledDoor assembled{vorbeckProfile(), fake.devices()};
  Door& door = assembled.door;
  door.state.options.logPath = "/var/log/kvrn.log";
  door.state.caller.node = "1\x1b";
  door.visitLog.open();
  door.visitLog.logEvent("not run (KVRN3.BAT (#!/bin/sh\r): not found)");
  reportToSystemLog(door.systemLog, door.state.caller.node, SystemLog::Priority::warning,
                    "kept (\x1b[2J\x7f)");
  EXPECT_EQ(fake.log.lines,
            std::vector<std::string>{"2026-12-23 10:00:00 KVRN2[4711] node 1\\x1B: not run "
                                     "(KVRN3.BAT (#!/bin/sh\\x0D): not found)"});
  EXPECT_EQ(fake.systemLog.texts(), std::vector<std::string>{"node 1\\x1B: kept (\\x1B[2J\\x7F)"});
}

// The caller gets the same bytes whether the log works or not, and the
// operator is told once, on the screen, whatever keeps failing.
TEST(VisitLogTest, ALogThatCannotBeWrittenIsShownOnceAndChangesNothingForTheCaller) {
  auto visit = [](FakePlatform& fake) {
    writeDoorDirectory(fake);
    fake.link.feed("1\r\r3\r\rN\r4\r");
    EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0);
  };
  FakePlatform working;
  visit(working);
  ASSERT_FALSE(working.log.lines.empty());

  const struct {
    std::string openFault;
    std::string appendFault;
    std::string report;
  } cases[] = {
      {"Permission denied", "", "Visit log not written (Permission denied): /var/log/kvrn.log"},
      {"", "No space left on device",
       "Visit log not written (No space left on device): /var/log/kvrn.log"},
  };
  for (const auto& c : cases) {
    FakePlatform failing;
    failing.log.openFault = c.openFault;
    failing.log.appendFault = c.appendFault;
    visit(failing);
    EXPECT_EQ(failing.link.sent, working.link.sent) << c.report;
    EXPECT_TRUE(failing.log.lines.empty());
    const std::string& screen = failing.console.transcript;
    const std::size_t shown = screen.find(c.report + "\n");
    EXPECT_NE(shown, std::string::npos) << screen;
    EXPECT_EQ(screen.find(c.report, shown + 1), std::string::npos) << screen;
    // Where no screen shows it, the system log has it, once.
    const std::string reason = c.openFault.empty() ? c.appendFault : c.openFault;
    const std::vector<std::string> messages = failing.systemLog.texts();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "visit log not written (" + reason + "): \"/var/log/kvrn.log\"");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), messages[0]), 1);
  }
}

// A log that stops taking lines costs them, never the visit: the first
// line it takes again says how many went missing before it, and lines
// still missing at the end go to the system log.
TEST(VisitLogTest, LinesTheLogDidNotTakeAreCountedInTheNextLineThatGoes) {
  const std::string missing = " before this one not written (not taking lines now)";
  const struct {
    std::string keys;
    std::size_t refused;
    std::vector<std::string> lines;
  } cases[] = {
      {"4\r", 1, {kStamp + "visit log: 1 line" + missing, kStamp + "end choice 4"}},
      // The note is a line too: not taken, it counts with the rest.
      {"3\rGAME.ZIP\rVOL7\rN\r4\r",
       2,
       {kStamp + "visit log: 2 lines" + missing, kStamp + "end choice 4"}},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    writeDoorDirectory(fake);
    fake.log.appendsRefused = c.refused;
    fake.link.feed(c.keys);
    EXPECT_EQ(loggedVisit(fake), c.lines) << c.keys;
    const std::vector<std::string> messages = fake.systemLog.texts();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "visit log not written (not taking lines now): \"/var/log/kvrn.log\"");
    for (const std::string& message : messages)
      EXPECT_FALSE(message.starts_with("visit log: ")) << message;
  }

  FakePlatform stalled;
  writeDoorDirectory(stalled);
  stalled.log.appendsRefused = 100;
  stalled.link.feed("4\r");
  EXPECT_TRUE(loggedVisit(stalled).empty());
  const std::vector<std::string> messages = stalled.systemLog.texts();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1],
            "visit log: the visit's last 2 lines not written (not taking lines now): "
            "\"/var/log/kvrn.log\"");
}

TEST(VisitLogTest, NoLogIsOpenedWithoutTheOption) {
  FakePlatform fake;
  writeDoorDirectory(fake);
  fake.env.args.clear();
  fake.link.feed("4\r");
  EXPECT_TRUE(loggedVisit(fake).empty());
  EXPECT_TRUE(fake.log.opened.empty());
}

}  // namespace
}  // namespace door
