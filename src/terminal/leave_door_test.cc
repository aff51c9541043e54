#include "terminal/leave_door.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/door_fixture.h"
#include "program/assembled_door.h"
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
    useColour(f.door.terminal, Colour{12});
    f.door.state.config.bbsName = c.bbsName;
    armTimer(f.door.events, f.door.clock, 1, onClockTick);
    EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
    EXPECT_EQ(f.fake.link.sent, c.sent);
    EXPECT_EQ(f.fake.clock.steadyMillis(), 3000);
    EXPECT_FALSE(f.door.events.timerOn);
  }
}

TEST(LeaveDoorTest, LocalModeShowsTheGoodbyeLocallyAndStillWaits) {
  DoorFixture f({.local = true});
  EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
  EXPECT_EQ(f.fake.console.transcript, kGoodbye + "Example BBS\n");
  EXPECT_EQ(f.fake.link.sent, "");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 3000);
}

// The one-second tick no longer runs: a warning due in the wait never comes.
TEST(LeaveDoorTest, WaitServesNoTimeChecks) {
  DoorFixture f({.ansi = false, .allowedMinutes = 3});
  armTimer(f.door.events, f.door.clock, 1, onClockTick);
  EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
  EXPECT_EQ(f.fake.link.sent, kGoodbye + "Example BBS\r\n");
}

TEST(LeaveDoorTest, TimeOverWhenTheGoodbyeGoesOutEndsWithoutTheWait) {
  DoorFixture f({.ansi = false, .allowedMinutes = 1});
  f.fake.clock.advance(61'000);
  EXPECT_TRUE(f.ends([&] { leaveDoor(f.door); }));
  EXPECT_EQ(f.fake.link.sent, kGoodbye + "Example BBS\r\n");
  EXPECT_EQ(f.fake.console.transcript, " User's Time Limit Has Ended!!\n");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 61'000);
}

// F8 presses made at the moments given (0: before the action starts): one
// in the goodbye's wait of an ordinary leave starts the goodbye again, one
// while F8's own goodbye waits is held, and one while typing drops the line.
TEST(LeaveDoorTest, F8PressesInTheGoodbyeAndWhileTyping) {
  struct Case {
    std::string name;
    std::string typed;
    std::vector<std::int64_t> pressesAt;
    void (*action)(Door&);
    std::string sent;
    std::int64_t endMillis;
  };
  const std::string goodbye = kGoodbye + "Example BBS\r\n";
  const Case cases[] = {
      {"F8 in the wait of an ordinary leave", "", {1000}, leaveDoor, goodbye + goodbye, 4000},
      {"F8 while the F8 goodbye waits", "", {0, 1000, 2000}, pollEvents, goodbye, 3000},
      {"F8 while typing", "ab", {500}, [](Door& door) { editLine(door); }, "ab" + goodbye, 3500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f({.ansi = false});
    f.fake.keyboard.type(c.typed);
    for (const std::int64_t at : c.pressesAt) {
      if (at == 0) {
        f.fake.keyboard.pressF8();
      } else {
        f.fake.clock.at(at, [&] { f.fake.keyboard.pressF8(); });
      }
    }
    EXPECT_TRUE(f.ends([&] { c.action(f.door); }));
    EXPECT_EQ(f.fake.link.sent, c.sent);
    EXPECT_EQ(f.fake.clock.steadyMillis(), c.endMillis);
  }
}

// An F8 during start-up, before the allowance is set, must not read as the
// time being over.
TEST(LeaveDoorTest, F8BeforeTheVisitClockStarted) {
  fakes::FakePlatform fake;
  const VariantProfile profile{"Vorbeck", kGoodbye, "", true, {}, "KVRN2"};
  AssembledDoor assembled(profile, fake.devices());
  Door& door = assembled.door;
  armHotKey(door.events, leaveDoor);
  door.state.caller.sysopDisplay = true;
  fake.keyboard.pressF8();
  EXPECT_THROW(pollEvents(door), DoorEnded);
  EXPECT_EQ(fake.console.transcript, kGoodbye + "\n");
  EXPECT_EQ(fake.clock.steadyMillis(), 3000);
}

}  // namespace
}  // namespace door
