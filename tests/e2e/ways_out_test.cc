#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

struct HotKeyCase {
  const char* name;
  const char* keys;
};

class HotKeyTest : public ::testing::TestWithParam<HotKeyCase> {};

// F8 at the operator's keyboard, alone or with a modifier, takes the
// caller back to the BBS from the menu prompt.
TEST_P(HotKeyTest, F8AtThePromptSaysGoodbye) {
  VisitFiles files;
  files.caller.ansi = true;
  ScriptedVisit visit("KVRN1", files);
  visit.door().pressKeys(GetParam().keys);
  visit.goodbye();
  visit.ended();
  EXPECT_TRUE(visit.door().terminalGivenBack());
}

INSTANTIATE_TEST_SUITE_P(Modifiers, HotKeyTest,
                         ::testing::Values(HotKeyCase{"Alone", "\x1b[19~"},
                                           HotKeyCase{"Shift", "\x1b[19;2~"},
                                           HotKeyCase{"Ctrl", "\x1b[19;5~"},
                                           HotKeyCase{"Alt", "\x1b[19;3~"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The goodbye is given three seconds to reach the caller before the
// program ends; F8 in that time says goodbye once more and starts the three
// seconds again.
TEST(WaysOutTest, GoodbyeWaitsThreeSecondsAndF8StartsItAgain) {
  VisitFiles files;
  ScriptedVisit visit("KVRN2", files);
  visit.leave();
  const auto firstGoodbye = std::chrono::steady_clock::now();
  EXPECT_FALSE(visit.door().waitForExit(Millis(1500)));
  visit.door().pressF8();
  visit.goodbye();
  const auto secondGoodbye = std::chrono::steady_clock::now();
  visit.ended();
  const auto now = std::chrono::steady_clock::now();
  EXPECT_GE(now - firstGoodbye, Millis(4000));
  EXPECT_GE(now - secondGoodbye, Millis(1500));
}

// What the caller had typed is dropped: the goodbye follows the echo.
TEST(WaysOutTest, F8WhileTheCallerTypes) {
  VisitFiles files;
  ScriptedVisit visit("KVRN2", files);
  visit.door().send("12");
  visit.expect("12");
  visit.door().pressF8();
  visit.goodbye();
  visit.ended();
}

// A caller who hangs up while a long list streams to them, every pause
// answered ahead, ends the visit as well.
TEST(WaysOutTest, CallerHangsUpWhileTheListStreams) {
  VisitFiles files;
  files.config.idleMinutes = "10";
  files.fileList = numberedLines("FILE", 20000);
  ScriptedVisit visit("KVRN2", files);
  visit.door().send("2" + std::string(250, ';') + "\r");
  ASSERT_TRUE(visit.door().waitForCaller("FILE 00100"));
  visit.door().hangUp();
  EXPECT_EQ(visit.door().waitForExit(), 0);
  EXPECT_TRUE(visit.door().terminalGivenBack());
}

// A caller who hangs up ends the visit at once (long before the idle
// limit), quietly and with status 0.
TEST(WaysOutTest, CallerHangsUp) {
  VisitFiles files;
  files.config.idleMinutes = "10";
  ScriptedVisit visit("KVRN2", files);
  visit.door().hangUp();
  EXPECT_EQ(visit.door().waitForExit(), 0);
  EXPECT_TRUE(visit.door().terminalGivenBack());
}

// The same while the caller is typing at a question of a restore request.
TEST(WaysOutTest, CallerHangsUpInTheMiddleOfARequest) {
  VisitFiles files;
  files.config.idleMinutes = "10";
  ScriptedVisit visit("KVRN1", files);
  visit.answer("3", kMenuPromptColour);
  visit.expect(visit.bytes().prompt(files.menu.lines[5] + " ", 7));
  visit.door().send("GAME");
  visit.expect("GAME");
  visit.door().hangUp();
  EXPECT_EQ(visit.door().waitForExit(), 0);
}

// Without a drop record there is no caller to talk to: the door runs for
// the operator alone, sends nothing on the line, and leaves the drop file
// created empty.
TEST(WaysOutTest, NoDropRecordMeansLocalMode) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.templateDirectory.clear();
  setup.files.erase(files.config.dropFile);
  DoorSession door(setup);
  ASSERT_TRUE(waitForScreen(door, "Your choice?")) << operatorScreen(door).text();
  door.pressF8();
  EXPECT_EQ(door.waitForExit(), 0);
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), "");
  EXPECT_EQ(door.readFile(files.config.dropFile), "");
}

struct VisitSignalCase {
  const char* name;
  int signal;
  const char* logged;  // how the visit log names the end
  bool ownTerminal = false;
};

void PrintTo(const VisitSignalCase& c, std::ostream* out) {
  *out << c.name;
}

class VisitSignalTest : public ::testing::TestWithParam<VisitSignalCase> {};

// The BBS (or the system) asks the door to end: it does so at once, with
// status 0, no goodbye, the operator's terminal (or the caller's, when the
// caller is on the door's own terminal) given back, and the end logged.
TEST_P(VisitSignalTest, EndingSignalEndsTheVisitQuietly) {
  const VisitSignalCase& c = GetParam();
  VisitFiles files;
  if (c.ownTerminal) files.config.port = "/dev/stdin";
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.callerOnOwnTerminal = c.ownTerminal;
  setup.arguments = {"--log", "visits.log"};
  ScriptedVisit visit("KVRN2", files, setup);
  ASSERT_EQ(::kill(visit.door().pid(), c.signal), 0);
  visit.ended();
  EXPECT_TRUE(visit.door().terminalGivenBack());
  const std::string log = visit.door().readFile("visits.log").value_or("");
  EXPECT_TRUE(log.ends_with(std::string(": end ") + c.logged + "\n")) << log;
}

INSTANTIATE_TEST_SUITE_P(
    EndingSignals, VisitSignalTest,
    ::testing::Values(VisitSignalCase{"Hup", SIGHUP, "hang-up"},
                      VisitSignalCase{"Term", SIGTERM, "signal SIGTERM"},
                      VisitSignalCase{"Int", SIGINT, "signal SIGINT"},
                      VisitSignalCase{"Quit", SIGQUIT, "signal SIGQUIT"},
                      VisitSignalCase{"Alrm", SIGALRM, "signal SIGALRM"},
                      VisitSignalCase{"Usr1", SIGUSR1, "signal SIGUSR1"},
                      VisitSignalCase{"Usr2", SIGUSR2, "signal SIGUSR2"},
                      VisitSignalCase{"IntOnOwnTerminal", SIGINT, "signal SIGINT", true},
                      VisitSignalCase{"QuitOnOwnTerminal", SIGQUIT, "signal SIGQUIT", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  void (*spoil)(std::map<std::string, std::string>& files);
  const char* report;  // a word of the operator's note
};

class FailedStartTest : public ::testing::TestWithParam<FailureCase> {};

// A door that cannot start reports why on the operator's screen only,
// sends the caller nothing and still ends with status 0.
TEST_P(FailedStartTest, ReportsLocallyAndSendsNothing) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.templateDirectory.clear();
  GetParam().spoil(setup.files);
  DoorSession door(setup);
  ASSERT_EQ(door.waitForExit(), 0);
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), "");
  EXPECT_NE(operatorScreen(door).text().find(GetParam().report), std::string::npos)
      << operatorScreen(door).text();
  EXPECT_TRUE(door.terminalGivenBack());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedStartTest,
    ::testing::Values(FailureCase{"NoConfig", [](auto& f) { f.erase("KVRN.CFG"); }, "KVRN.CFG"},
                      FailureCase{"NoMenu", [](auto& f) { f.erase("MAIN.MNU"); }, "MAIN.MNU"},
                      FailureCase{"SixMenuLines",
                                  [](auto& f) {
                                    MenuLines menu;
                                    f["MAIN.MNU"] =
                                        menuText(menu).substr(0, menuText(menu).rfind("Volume?"));
                                  },
                                  "62"},
                      FailureCase{"FourConfigItems",
                                  [](auto& f) {
                                    f["KVRN.CFG"] = "CALLER.DAT\r\nCOM2\r\nExample BBS\r\n5\r\n";
                                  },
                                  "62"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door::e2e
