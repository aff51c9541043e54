#include "startup/serial_setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/carrier.h"
#include "core/door.h"
#include "fakes/fake_platform.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"
#include "program/assembled_door.h"
#include "startup/drop_record.h"
#include "startup/profiles.h"
#include "terminal/leave_door.h"

namespace door {
namespace {

using fakes::FakePlatform;
using fakes::raisedBy;

// The mode step as start-up runs it: decided, stored, begun.
bool enterMode(Door& door) {
  const ModeDecision mode = decideLocalMode(door.link, door.state);
  door.state.localMode = mode.local;
  beginMode(door, mode);
  return mode.local;
}

class SerialSetupTest : public ::testing::Test {
 protected:
  void setUp(const std::string& portName, const std::string& baudText, bool carrier) {
    door.state.config.portName = portName;
    door.state.caller.baudText = baudText;
    fake.link.carrier = carrier;
  }

  FakePlatform fake;
  AssembledDoor assembled{vorbeckProfile(), fake.devices()};
  Door& door = assembled.door;
};

TEST_F(SerialSetupTest, TheCarrierWatchedIsThatOfThePortAsWritten) {
  for (const std::string portName : {"COM1", "COM2", "COM0", "com1", "COM1 ", "/dev/ttyUSB0"}) {
    setUp(portName, " 2400", true);
    decideLocalMode(door.link, door.state);
    EXPECT_EQ(fake.link.carrierQueries.back(), portName);
  }
}

TEST_F(SerialSetupTest, CarrierIsAskedOfEachPortKvrnCfgNames) {
  setUp("COM1", " 2400", true);
  EXPECT_FALSE(decideLocalMode(door.link, door.state).causes.noCarrier);
  setUp("COM2", " 2400", true);
  EXPECT_FALSE(decideLocalMode(door.link, door.state).causes.noCarrier);
  setUp("com1", " 2400", true);
  EXPECT_FALSE(decideLocalMode(door.link, door.state).causes.noCarrier);
  EXPECT_EQ(fake.link.carrierQueries, (std::vector<std::string>{"COM1", "COM2", "com1"}));
}

TEST_F(SerialSetupTest, DecidesTheModeAndOpensTheLinkWhenRemote) {
  const std::optional<std::uint32_t> keepsItsSpeed;
  const struct {
    std::string name;
    std::string portName;
    std::string baudText;
    bool carrier;
    bool ownTerminal;
    bool localMode;
    std::optional<LineSettings> opened;
    std::string told = "";  // why local, on the operator's screen
  } cases[] = {
      {"remote", "COM1", "2400", true, false, 0, LineSettings{"COM1", 2400}},
      {"locked rate with its blank", "COM1", " 19200", true, false, 0, LineSettings{"COM1", 19200}},
      {"other port", "COM2", " 9600", true, false, 0, LineSettings{"COM2", 9600}},
      {"rate cut short by a zero byte", "COM2", std::string("3840\0", 5), true, false, 0,
       LineSettings{"COM2", 3840}},
      {"a rate that names none", "COM2", "2400X", true, false, 0, LineSettings{"COM2", 0}},
      {"no carrier", "COM1", "2400", false, false, 1, std::nullopt,
       "no carrier on COM1 (/dev/ttyS1)"},
      {"zero bytes for a rate", "COM1", std::string(5, '\0'), true, false, 1, std::nullopt,
       "the drop file's rate \"\\x00\\x00\\x00\\x00\\x00\" is no rate"},
      // The BBS's own word for the operator's local log-on asks for it.
      {"a local log-on", "COM1", "LOCAL", false, false, 1, std::nullopt},
      {"rate below 1", "COM1", "0.5", true, false, 1, std::nullopt,
       "the drop file's rate \"0.5\" is no rate"},
      {"negative rate and no carrier", "COM1", "-2400", false, false, 1, std::nullopt,
       "no carrier on COM1 (/dev/ttyS1); the drop file's rate \"-2400\" is no rate"},
      // A person is on the door's own terminal, whatever the drop file says.
      {"own terminal", "/dev/stdin", "2400 ", true, true, 0, LineSettings{"/dev/stdin", 2400}},
      {"own terminal, connection type for a rate", "/dev/stdin", "Telne", true, true, 0,
       LineSettings{"/dev/stdin", keepsItsSpeed}},
      {"own terminal, no record", "/dev/tty", "", true, true, 0,
       LineSettings{"/dev/tty", keepsItsSpeed}},
      {"own terminal, zero bytes", "/dev/tty", std::string(5, '\0'), true, true, 0,
       LineSettings{"/dev/tty", keepsItsSpeed}},
      {"own terminal without carrier", "/dev/tty", "2400 ", false, true, 0,
       LineSettings{"/dev/tty", 2400}},
      {"another port than the own terminal", "/dev/ttyS1", "Telne", true, false, 1, std::nullopt,
       "the drop file's rate \"Telne\" is no rate"},
  };
  for (const auto& c : cases) {
    FakePlatform fresh;
    AssembledDoor assembledVisit{vorbeckProfile(), fresh.devices()};
    Door& visit = assembledVisit.door;
    visit.state.config.portName = c.portName;
    visit.state.caller.baudText = c.baudText;
    fresh.link.carrier = c.carrier;
    if (c.ownTerminal) fresh.link.ownTerminalPort = c.portName;
    // Deciding asks the link and changes nothing; the mode begins once
    // start-up has stored it.
    const ModeDecision mode = decideLocalMode(visit.link, visit.state);
    EXPECT_EQ(mode.local, c.localMode) << c.name;
    EXPECT_TRUE(fresh.link.openedWith.empty()) << c.name;
    EXPECT_EQ(fresh.console.transcript, "") << c.name;
    visit.state.localMode = mode.local;
    beginMode(visit, mode);
    const std::vector<LineSettings> opened =
        c.opened ? std::vector{*c.opened} : std::vector<LineSettings>{};
    EXPECT_EQ(fresh.link.openedWith, opened) << c.name;
    EXPECT_EQ(visit.state.caller.baudText, c.baudText)
        << c.name << ": the batch file gets it as read";
    EXPECT_EQ(fresh.console.transcript, c.told.empty() ? "" : " Local Mode: " + c.told + "\n")
        << c.name;
    EXPECT_EQ(visit.state.localModeReason, c.told) << c.name;
    EXPECT_EQ(fresh.systemLog.texts(),
              c.told.empty() ? std::vector<std::string>{}
                             : std::vector<std::string>{"local mode in /srv/door: " + c.told})
        << c.name;
  }
}

TEST_F(SerialSetupTest, TheUtf8OptionGoesToTheLine) {
  for (const bool utf8 : {false, true}) {
    FakePlatform fresh;
    AssembledDoor assembledVisit{vorbeckProfile(), fresh.devices()};
    Door& visit = assembledVisit.door;
    visit.state.options.utf8 = utf8;
    visit.state.config.portName = "COM2";
    visit.state.caller.baudText = "2400 ";
    enterMode(visit);
    EXPECT_EQ(fresh.link.openedWith, (std::vector<LineSettings>{{"COM2", 2400, utf8}}));
  }
}

TEST(LineRateTest, DigitsWithBlanksAndZeroBytesIgnored) {
  const struct {
    std::string text;
    std::uint32_t rate;
  } cases[] = {
      {"2400", 2400},
      {" 19200", 19200},
      {"2 4 0 0", 2400},
      {"9600 ", 9600},
      {"002400", 2400},
      {std::string("3840\0", 5), 3840},
      {std::string("\0"
                   "57600",
                   6),
       57600},
      {"115200", 115200},
      {"99999999999999999999999", 10'000'000},
      // Names no rate.
      {"", 0},
      {"   ", 0},
      {std::string(5, '\0'), 0},
      {"24X0", 0},
      {"-2400", 0},
      {"+2400", 0},
      {"2400.0", 0},
      {"\t2400", 0},
      {"Telne", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(lineRate(c.text), c.rate) << c.text;
}

TEST_F(SerialSetupTest, Com0ShowsTheNoticeAndPausesInLocalMode) {
  setUp("COM0", " 2400", true);
  EXPECT_TRUE(enterMode(door));
  EXPECT_EQ(fake.console.transcript, " Local Mode\n");
  EXPECT_TRUE(fake.link.openedWith.empty());
  // A real pause of about a second, spent waiting rather than counting.
  EXPECT_GE(fake.clock.steadyMillis(), 500);
  EXPECT_LE(fake.clock.steadyMillis(), 3000);
  EXPECT_LE(fake.clock.waits(), 5);
}

// Local mode for a port that cannot hold a caller names the port and why on
// the local screen, and stays there as long as the COM0 notice; so does a
// terminal without carrier. The caller's side gets nothing either way.
TEST_F(SerialSetupTest, AnUnusablePortIsNamedForTheOperator) {
  using Kind = PortFacts::Kind;
  const struct {
    std::string portName;
    PortFacts facts;
    std::string shown;
  } cases[] = {
      {"COM1",
       {"/dev/ttyS0", Kind::missing, false, false, "No such file or directory"},
       " Local Mode: COM1 (/dev/ttyS0) does not exist\n"},
      {"/dev/ttyUSB7",
       {"/dev/ttyUSB7", Kind::missing, false, false, "No such file or directory"},
       " Local Mode: /dev/ttyUSB7 does not exist\n"},
      {"COM2",
       {"/dev/ttyUSB0", Kind::unopenable, false, false, "Permission denied"},
       " Local Mode: COM2 (/dev/ttyUSB0) cannot be opened (Permission denied)\n"},
      {"/dev/stdin",
       {"/dev/stdin", Kind::notTerminal, false, false, ""},
       " Local Mode: /dev/stdin is not a terminal\n"},
      {"COM1",
       {"/dev/ttyS0", Kind::serialPort, false, false, ""},
       " Local Mode: no carrier on COM1 (/dev/ttyS0)\n"},
      {"COM2",
       {"/dev/pts/4", Kind::pseudoTerminal, false, false, ""},
       " Local Mode: no carrier on COM2 (/dev/pts/4)\n"},
      {"/dev/tty\x1b[2J",
       {"/dev/tty\x1b[2J", Kind::missing, false, false, "No such file or directory"},
       " Local Mode: /dev/tty\\x1B[2J does not exist\n"},
  };
  for (const auto& c : cases) {
    FakePlatform fresh;
    AssembledDoor assembledVisit{vorbeckProfile(), fresh.devices()};
    Door& visit = assembledVisit.door;
    visit.state.config.portName = c.portName;
    visit.state.caller.baudText = "2400 ";
    fresh.link.carrier = false;
    fresh.link.port = c.facts;
    EXPECT_TRUE(enterMode(visit)) << c.portName;
    EXPECT_TRUE(fresh.link.openedWith.empty()) << c.portName;
    EXPECT_EQ(fresh.console.transcript, c.shown) << c.portName;
    EXPECT_EQ(fresh.link.sent, "");
    EXPECT_GE(fresh.clock.steadyMillis(), 500) << "the COM0 notice's pause";
  }
}

// A drop file that is not there leaves no rate: the visit says so, whether
// the record file was made empty or a text file gave nothing.
TEST_F(SerialSetupTest, AMissingDropFileIsNamedForTheOperator) {
  for (const std::string name : {"CALLER.DAT", "DOOR32.SYS"}) {
    FakePlatform fresh;
    AssembledDoor assembledVisit{vorbeckProfile(), fresh.devices()};
    Door& visit = assembledVisit.door;
    visit.state.config.portName = "COM1";
    visit.state.config.dropFilePath = name;
    visit.state.caller = readCaller(fresh.files, name);
    EXPECT_TRUE(enterMode(visit)) << name;
    EXPECT_EQ(fresh.console.transcript, " Local Mode: no drop file " + name + "\n");
  }
}

TEST_F(SerialSetupTest, F8DuringTheLocalPauseLeavesTheDoor) {
  setUp("COM0", " 2400", true);
  armHotKey(door.events, leaveDoor);
  fake.clock.at(200, [&] { fake.keyboard.pressF8(); });
  EXPECT_THROW(enterMode(door), DoorEnded);
  // The pause stops at the press; the goodbye's three seconds follow.
  EXPECT_EQ(fake.clock.steadyMillis(), 3200);
}

TEST_F(SerialSetupTest, ARefusedOpenIsARuntimeError) {
  class RefusingLink : public fakes::FakeCallerLink {
   public:
    void open(const LineSettings&) override { throw RuntimeError(kBadFileName); }
  } refusing;
  FakePlatform base;
  Platform devices = base.devices();
  Platform withRefusal{refusing,          devices.console, devices.keyboard, devices.clock,
                       devices.files,     devices.runner,  devices.env,      devices.log,
                       devices.systemLog, devices.unsent};
  AssembledDoor assembledVisit{vorbeckProfile(), withRefusal};
  Door& visit = assembledVisit.door;
  visit.state.config.portName = "COM1";
  visit.state.caller.baudText = "14400";
  EXPECT_EQ(raisedBy([&] { enterMode(visit); }).code, kBadFileName);
}

TEST_F(SerialSetupTest, WatchCarrierEndsTheVisitSilentlyWhenTheCallerHangsUp) {
  setUp("COM1", "2400", true);
  enterMode(door);
  watchCarrier(door);
  fake.link.carrier = false;
  EXPECT_THROW(watchCarrier(door), DoorEnded);
  EXPECT_EQ(fake.link.sent, "");
  EXPECT_EQ(fake.console.transcript, "");
}

TEST_F(SerialSetupTest, WatchCarrierIgnoresTheLineInLocalMode) {
  setUp("COM1", "2400", false);
  ASSERT_TRUE(enterMode(door));
  const std::size_t queries = fake.link.carrierQueries.size();
  watchCarrier(door);
  EXPECT_EQ(fake.link.carrierQueries.size(), queries);
}

}  // namespace
}  // namespace door
