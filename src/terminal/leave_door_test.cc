#include "terminal/leave_door.h"

#include <gtest/gtest.h>

#include "fakes/door_fixture.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "timing/visit_clock.h"

namespace door {
namespace {

using fakes::DoorFixture;
using fakes::Visit;

const std::string kGoodbye = "         Vorbeck Returning you to the ";

TEST(LeaveDoorTest, GoodbyeThenThreeSeconds) {
  struct Case {
    bool ansi;
    std::string bbsName;
    std::string sent;
  };
  const Case cases[] = {
      {true, "Example BBS", "\x1b[37;40m" + kGoodbye + "Example BBS\r\x1b[0m\n"},
      {false, "Example BBS", kGoodbye + "Example BBS\r\n"},
      {false, "", kGoodbye + "\r\n"},
  };
  for (const Case& c : cases) {
    DoorFixture f({.ansi = c.ansi});
    useColour(f.door, 12);
    f.door.state.config.bbsName = c.bbsName;
    armTimer(f.door, 1, onClockTick);
    EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
    EXPECT_EQ(f.fake.serial.sent, c.sent);
    EXPECT_EQ(f.fake.clock.steadyMillis(), 3000);
    EXPECT_FALSE(f.door.events.timerOn);
  }
}

TEST(LeaveDoorTest, LocalModeShowsTheGoodbyeLocallyAndStillWaits) {
  DoorFixture f({.local = true});
  EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
  EXPECT_EQ(f.fake.console.transcript, kGoodbye + "Example BBS\n");
  EXPECT_EQ(f.fake.serial.sent, "");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 3000);
}

// The one-second tick no longer runs: a warning due in the wait never comes.
TEST(LeaveDoorTest, WaitServesNoTimeChecks) {
  DoorFixture f({.ansi = false, .allowedMinutes = 3});
  armTimer(f.door, 1, onClockTick);
  EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
  EXPECT_EQ(f.fake.serial.sent, kGoodbye + "Example BBS\r\n");
}

TEST(LeaveDoorTest, TimeOverWhenTheGoodbyeGoesOutEndsWithoutTheWait) {
  DoorFixture f({.ansi = false, .allowedMinutes = 1});
  f.fake.clock.advance(61'000);
  EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
  EXPECT_EQ(f.fake.serial.sent, kGoodbye + "Example BBS\r\n");
  EXPECT_EQ(f.fake.console.transcript, " User's Time Limit Has Ended!!\n");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 61'000);
}

TEST(LeaveDoorTest, F8InTheWaitFromOrdinaryFlowStartsTheGoodbyeAgain) {
  DoorFixture f({.ansi = false});
  f.fake.clock.at(1000, [&] { f.fake.keyboard.pressF8(); });
  EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
  EXPECT_EQ(f.fake.serial.sent, kGoodbye + "Example BBS\r\n" + kGoodbye + "Example BBS\r\n");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 4000);
}

TEST(LeaveDoorTest, F8WhileTheF8GoodbyeWaitsIsHeld) {
  DoorFixture f({.ansi = false});
  f.fake.keyboard.pressF8();
  f.fake.clock.at(1000, [&] { f.fake.keyboard.pressF8(); });
  f.fake.clock.at(2000, [&] { f.fake.keyboard.pressF8(); });
  EXPECT_TRUE(f.ends([&] { pollEvents(f.door); }));
  EXPECT_EQ(f.fake.serial.sent, kGoodbye + "Example BBS\r\n");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 3000);
}

TEST(LeaveDoorTest, F8WhileTypingDropsTheLine) {
  DoorFixture f({.ansi = false});
  f.fake.keyboard.type("ab");
  f.fake.clock.at(500, [&] { f.fake.keyboard.pressF8(); });
  EXPECT_TRUE(f.ends([&] { editLine(f.door); }));
  EXPECT_EQ(f.fake.serial.sent, "ab" + kGoodbye + "Example BBS\r\n");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 3500);
}

// An F8 during start-up, before the allowance is set, must not read as the
// time being over.
TEST(LeaveDoorTest, F8BeforeTheVisitClockStarted) {
  fakes::FakePlatform fake;
  const VariantProfile profile{"Vorbeck", kGoodbye, "", true, {}, "KVRN2"};
  Door door(profile, fake.devices());
  armHotKey(door, leaveDoor);
  door.state.caller.sysopDisplay = true;
  fake.keyboard.pressF8();
  EXPECT_THROW(pollEvents(door), DoorEnded);
  EXPECT_EQ(fake.console.transcript, kGoodbye + "\n");
  EXPECT_EQ(fake.clock.steadyMillis(), 3000);
}

}  // namespace
}  // namespace door
