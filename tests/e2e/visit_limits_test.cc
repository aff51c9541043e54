#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

class VisitLimitsTest : public ::testing::TestWithParam<bool> {};

// A caller who types nothing for the idle limit (here 0.05 minutes, three
// seconds) is told so in the prompt's colour and taken back to the BBS.
TEST_P(VisitLimitsTest, IdleCallerIsLoggedOff) {
  VisitFiles files;
  files.caller.ansi = GetParam();
  files.config.idleMinutes = "0.05";
  ScriptedVisit visit("KVRN2", files);

  visit.expect(
      visit.bytes().line("NO INPUT IN 0.05 MINUTES! YOU'RE LOGGED OFF!", kMenuPromptColour));
  visit.goodbye();
  visit.ended();
}

// Typing does not put the limit off: the whole line has to be finished
// within it, counted from the start of the line. A caller who keeps typing
// a key every half second is logged off all the same.
TEST(IdleLimitTest, TypingDoesNotPutOffTheLimit) {
  VisitFiles files;
  files.config.idleMinutes = "0.05";
  ScriptedVisit visit("KVRN1", files);
  const std::string loggedOff =
      visit.bytes().line("NO INPUT IN 0.05 MINUTES! YOU'RE LOGGED OFF!", kMenuPromptColour);
  int typed = 0;
  for (; typed < 40 && !visit.door().waitForCaller(loggedOff, Millis(500)); ++typed) {
    visit.door().send("x");
  }
  ASSERT_LT(typed, 40) << "still typing after 20 seconds";

  ASSERT_EQ(visit.door().waitForExit(), 0);
  visit.door().settle();
  const std::string got = visit.door().callerBytes();
  const std::string screen = visit.expected();
  const std::string goodbye = visit.bytes().goodbye(visit.profile(), files.config.bbsName);
  ASSERT_GE(got.size(), screen.size() + loggedOff.size() + goodbye.size()) << printable(got);
  const std::size_t echoed = got.size() - screen.size() - loggedOff.size() - goodbye.size();
  EXPECT_EQ(printable(got), printable(screen + std::string(echoed, 'x') + loggedOff + goodbye));
  EXPECT_GE(echoed, 2u);
}

// With three seconds allowed the first time check, after the first line
// of the main screen, gives the one warning (bell, then the line in that
// line's colour); once the time is over the visit ends without a word to
// the caller and with a note for the operator.
TEST_P(VisitLimitsTest, ShortAllowanceWarnsThenEnds) {
  VisitFiles files;
  files.caller.ansi = GetParam();
  files.config.allowedMinutes = "0.05";
  const CallerBytes bytes{GetParam()};
  const std::string screen = bytes.mainScreen(profileOf("KVRN2"), files.menu, 0);
  const std::string firstLine = bytes.line(profileOf("KVRN2").headLines[0].text, 7);
  ASSERT_EQ(screen.rfind(firstLine, 0), 0u);
  const std::string expected = firstLine + "\a\r" +
                               bytes.line("** YOU HAVE 0 MINUTES REMAINING!! **", 7) +
                               screen.substr(firstLine.size());

  SessionSetup setup = visitSetup("KVRN2", files);
  DoorSession door(setup);
  ASSERT_EQ(door.waitForExit(), 0);
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), printable(expected));
  EXPECT_NE(operatorScreen(door).text().find("User's Time Limit Has Ended!!"), std::string::npos)
      << operatorScreen(door).text();
}

// A caller whose terminal stops reading fills the line, and the door's
// write waits on it. The allowance (six seconds here, the idle limit
// three) still ends the visit: what the line has not taken by then is
// dropped, the operator gets the usual note and the BBS its node back.
TEST(StalledLineTest, AllowanceEndsTheVisitWhileAWriteWaits) {
  VisitFiles files;
  files.config.allowedMinutes = "0.1";
  files.config.idleMinutes = "0.05";
  files.help.clear();
  for (int i = 0; i < 23; ++i) files.help += std::string(8000, 'a' + i % 26) + "\r\n";
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.drainCaller = false;
  DoorSession door(setup);
  // The caller reads the main screen, asks for the help text and reads no
  // more.
  std::string received;
  const auto readSome = [&](int waitMillis) {
    pollfd entry{door.callerFd(), POLLIN, 0};
    if (::poll(&entry, 1, waitMillis) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(door.callerFd(), buffer, sizeof buffer);
    if (got <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(got));
    return true;
  };
  while (!received.ends_with(files.menu.prompt() + " ") && readSome(kPatience.count())) {
  }
  ASSERT_TRUE(received.ends_with(files.menu.prompt() + " ")) << printable(received);
  const std::size_t screen = received.size();
  door.send("1\r");

  ASSERT_EQ(door.waitForExit(), 0);
  EXPECT_TRUE(door.leftNothingRunning());
  EXPECT_TRUE(waitForScreen(door, "User's Time Limit Has Ended!!")) << operatorScreen(door).text();
  while (readSome(0)) {
  }
  EXPECT_EQ(received.substr(screen, 3), "1\r\n");
  EXPECT_LT(received.size(), screen + files.help.size()) << "the rest was dropped";
}

INSTANTIATE_TEST_SUITE_P(AnsiAndPlain, VisitLimitsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ansi" : "Plain"; });

}  // namespace
}  // namespace door::e2e
