#include "timing/visit_clock.h"

#include <gtest/gtest.h>

#include "core/time_of_day.h"
#include "fakes/door_fixture.h"
#include "terminal/line_editor.h"

namespace door {
namespace {

using fakes::DoorFixture;
using fakes::Visit;

const std::string kLimitLine = " User's Time Limit Has Ended!!\n";

std::string warning(const std::string& minutes) {
  return "\a\r\x1b[37;40m** YOU HAVE " + minutes + " MINUTES REMAINING!! **\r\x1b[0m\n";
}

// One check (the tick's) at a moment after the clock started at 10:00:00.
TEST(VisitClockTest, CheckAtAMoment) {
  struct Case {
    float allowance;
    int secondsAfterStart;
    std::string sent;  // "" and not ended: the caller still has time
    bool ends;
  };
  const Case cases[] = {
      {30, 1620, "", false},  // 10:27:00: 37620 is not past 37620
      {30, 1621, warning("2"), false},
      {30, 1800, warning("0"), false},  // 10:30:00: the caller still has time
      {30, 1801, "", true},
      {2, 0, warning("2"), false},
      {1, 0, warning("1"), false},
      {1, 1, warning("0"), false},
      {3, 0, "", false},
      {3, 1, warning("2"), false},
      {0, 0, warning("0"), false},
      {0, 1, "", true},
      {-1, 0, "", true},
      {0.05f, 3, warning("0"), false},  // three seconds
      {0.05f, 4, "", true},
  };
  for (const Case& c : cases) {
    DoorFixture f({.allowedMinutes = c.allowance});
    armTimer(f.door, 1, onClockTick);
    f.fake.clock.advance(c.secondsAfterStart * 1000);
    EXPECT_EQ(f.ends([&] { onClockTick(f.door); }), c.ends)
        << c.allowance << " minutes, at " << c.secondsAfterStart;
    EXPECT_EQ(f.fake.serial.sent, c.sent) << c.allowance << " minutes, at " << c.secondsAfterStart;
    EXPECT_EQ(f.fake.console.transcript, c.ends ? kLimitLine : "");
    EXPECT_EQ(f.door.events.timerOn, !c.ends);
  }
}

TEST(VisitClockTest, AtMostOneWarning) {
  DoorFixture f({.allowedMinutes = 30});
  armTimer(f.door, 1, onClockTick);
  f.fake.clock.advance(1621'000);
  onClockTick(f.door);
  for (int seconds : {1650, 1681, 1741, 1799}) {
    f.fake.clock.advance(seconds * 1000 - f.fake.clock.steadyMillis());
    onClockTick(f.door);
  }
  EXPECT_EQ(f.fake.serial.sent, warning("2"));
  EXPECT_EQ(f.door.state.warningArmed, 0);
  EXPECT_EQ(f.door.state.warnBelow, 2);
}

TEST(VisitClockTest, LocalModeWarnsWithoutBellAndEndsTheSameWay) {
  DoorFixture f({.local = true, .ansi = false, .allowedMinutes = 2});
  onClockTick(f.door);
  EXPECT_EQ(f.fake.console.transcript, "** YOU HAVE 2 MINUTES REMAINING!! **\n");
  f.fake.clock.advance(121'000);
  EXPECT_TRUE(f.ends([&] { onClockTick(f.door); }));
  EXPECT_EQ(f.fake.console.transcript, "** YOU HAVE 2 MINUTES REMAINING!! **\n" + kLimitLine);
  EXPECT_EQ(f.fake.serial.sent, "");
}

TEST(VisitClockTest, WarningWhileALineIsTypedLeavesTheLineOpen) {
  DoorFixture f({.ansi = false, .allowedMinutes = 3});
  armTimer(f.door, 1, onClockTick);
  f.fake.keyboard.type("ab");
  f.fake.clock.at(2000, [&] { f.fake.keyboard.type("c\r"); });
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "abc");
  EXPECT_EQ(f.fake.serial.sent, "ab\a\r** YOU HAVE 2 MINUTES REMAINING!! **c\r\n");
}

TEST(VisitClockTest, VisitAcrossMidnightIsTimed) {
  DoorFixture f({.allowedMinutes = 30});
  f.fake.clock.setTimeOfDay("23:50:00");
  startVisitClock(f.door);
  EXPECT_EQ(f.door.state.visitEnd, 87600);

  f.fake.clock.advance(1621'000);
  ASSERT_EQ(f.fake.clock.clockText(), "00:17:01");
  onClockTick(f.door);
  EXPECT_EQ(f.fake.serial.sent, warning("2"));
  f.fake.clock.advance(180'000);
  EXPECT_TRUE(f.ends([&] { onClockTick(f.door); }));
  EXPECT_EQ(f.fake.console.transcript, kLimitLine);
}

TEST(VisitClockTest, ClockSetBackALittleIsNoNewDay) {
  DoorFixture f({.allowedMinutes = 1});
  f.fake.clock.advance(30'000);
  EXPECT_EQ(secondsOfDay(f.door), 36030);
  f.fake.clock.setTimeOfDay("10:00:20");
  EXPECT_EQ(secondsOfDay(f.door), 36020);
  f.fake.clock.setTimeOfDay("23:59:59");
  EXPECT_EQ(secondsOfDay(f.door), 86399);
  f.fake.clock.setTimeOfDay("00:00:00");
  EXPECT_EQ(secondsOfDay(f.door), 86400);
}

TEST(VisitClockTest, ChecksWaitForTheVisitClock) {
  fakes::FakePlatform fake;
  const VariantProfile profile;
  Door door(profile, fake.devices());
  door.state.warningArmed = 1;
  door.state.warnBelow = 5;
  onClockTick(door);
  EXPECT_EQ(fake.console.transcript, "");
}

}  // namespace
}  // namespace door
