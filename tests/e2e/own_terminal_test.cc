#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

class OwnTerminalTest : public ::testing::TestWithParam<const char*> {};

// The BBS starts the door on the caller's connection and names it in
// KVRN.CFG. The caller gets exactly what a serial caller gets: no status
// line, no operator's copy, nothing the batch file prints. What the caller
// sends is never the operator's keys (their F8 is dropped as every key
// sequence of the caller's is), and the terminal is handed back to the BBS
// with the settings it had.
TEST_P(OwnTerminalTest, CallerOnTheDoorsStandardInputAndOutput) {
  VisitFiles files;
  files.caller.ansi = true;
  files.caller.displayFlag = "-1";
  files.config.port = GetParam();
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.callerOnOwnTerminal = true;
  DoorSession door(setup);
  const CallerBytes bytes{true};
  const VariantProfile& profile = profileOf("KVRN2");

  std::string expected = bytes.mainScreen(profile, files.menu, 0);
  ASSERT_TRUE(door.waitForCallerBytes(expected.size())) << printable(door.callerBytes());
  door.send("\x1b[19~\r");
  expected +=
      bytes.typed("", kMenuPromptColour) + bytes.mainScreen(profile, files.menu, kMenuPromptColour);
  ASSERT_TRUE(door.waitForCallerBytes(expected.size())) << printable(door.callerBytes());
  door.send("3;GAME.ZIP;VOL7;N\r");
  expected += bytes.typed("3;GAME.ZIP;VOL7;N", kMenuPromptColour) +
              bytes.prompt(files.menu.lines[5] + " ", 7) + bytes.typed("GAME.ZIP", 7) +
              bytes.prompt(files.menu.lines[6] + " ", 4) + bytes.typed("VOL7", 4) +
              bytes.line("                   Your File Should Be Restored", 1) +
              bytes.prompt(profile.closingPrompt, 12) + bytes.typed("N", 12) +
              bytes.mainScreen(profile, files.menu, 12);
  ASSERT_TRUE(door.waitForCallerBytes(expected.size())) << printable(door.callerBytes());
  // The port word is the port name's last character, whatever the name.
  const std::string port = files.config.port.substr(files.config.port.size() - 1);
  EXPECT_EQ(door.readFile("ARGS.TXT"), "[GAME.ZIP]\n[" + port + "]\n[2400]\n[VOL7]\n");
  door.send("4\r");
  expected += bytes.typed("4", kMenuPromptColour) + bytes.goodbye(profile, files.config.bbsName);

  ASSERT_EQ(door.waitForExit(), 0);
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), printable(expected));
  EXPECT_TRUE(door.terminalGivenBack());
}

struct NoRateCase {
  const char* name;
  std::optional<std::string> rate;  // bytes 18 to 22 of the record; none: no drop file
  const char* rateWord;             // what the batch file gets for the rate
};

void PrintTo(const NoRateCase& c, std::ostream* out) {
  *out << c.name;
}

class OwnTerminalWithoutRateTest : public ::testing::TestWithParam<NoRateCase> {};

// The drop file gives no rate (a connection type in its place, zero bytes,
// no file at all), which elsewhere means a local log-on. On the door's own
// terminal there is a person all the same: the visit is remote, the
// caller gets the door's screens and nothing of the operator's, and the
// batch file gets the rate text as read.
TEST_P(OwnTerminalWithoutRateTest, CallerIsServedAsARemoteCaller) {
  const NoRateCase& c = GetParam();
  VisitFiles files;
  files.config.port = "/dev/stdin";
  files.config.dropFile = "NODE1.DAT";
  if (c.rate) files.caller.rate = *c.rate;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.callerOnOwnTerminal = true;
  if (!c.rate) setup.files.erase("NODE1.DAT");
  ScriptedVisit visit("KVRN2", files, setup);

  visit.request("GAME.ZIP", "VOL7");
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"),
            std::string("[GAME.ZIP]\n[n]\n") + c.rateWord + "[VOL7]\n");
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
  EXPECT_TRUE(visit.door().terminalGivenBack());
}

INSTANTIATE_TEST_SUITE_P(DropFiles, OwnTerminalWithoutRateTest,
                         ::testing::Values(NoRateCase{"ConnectionType", "Telne", "[Telne]\n"},
                                           NoRateCase{"ZeroBytes", std::string(5, '\0'), "[]\n"},
                                           NoRateCase{"NoDropFile", std::nullopt, "[]\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(PortNames, OwnTerminalTest, ::testing::Values("/dev/stdin", "/dev/tty"),
                         [](const auto& info) {
                           return std::string(info.index ? "Tty" : "Stdin");
                         });

}  // namespace
}  // namespace door::e2e
