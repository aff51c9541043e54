#include "timing/visit_clock.h"

#include <gtest/gtest.h>

#include "core/visit_seconds.h"
#include "fakes/door_fixture.h"
#include "program/assembled_door.h"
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
    armTimer(f.door.events, f.door.clock, 1, onClockTick);
    f.fake.clock.advance(c.secondsAfterStart * 1000);
    EXPECT_EQ(f.ends([&] { onClockTick(f.door); }), c.ends)
        << c.allowance << " minutes, at " << c.secondsAfterStart;
    EXPECT_EQ(f.fake.link.sent, c.sent) << c.allowance << " minutes, at " << c.secondsAfterStart;
    EXPECT_EQ(f.fake.console.transcript, c.ends ? kLimitLine : "");
    EXPECT_EQ(f.door.events.timerOn, !c.ends);
  }
}

TEST(VisitClockTest, AtMostOneWarning) {
  DoorFixture f({.allowedMinutes = 30});
  armTimer(f.door.events, f.door.clock, 1, onClockTick);
  f.fake.clock.advance(1621'000);
  onClockTick(f.door);
  for (int seconds : {1650, 1681, 1741, 1799}) {
    f.fake.clock.advance(seconds * 1000 - f.fake.clock.steadyMillis());
    onClockTick(f.door);
  }
  EXPECT_EQ(f.fake.link.sent, warning("2"));
}

TEST(VisitClockTest, LocalModeWarnsWithoutBellAndEndsTheSameWay) {
  DoorFixture f({.local = true, .ansi = false, .allowedMinutes = 2});
  onClockTick(f.door);
  EXPECT_EQ(f.fake.console.transcript, "** YOU HAVE 2 MINUTES REMAINING!! **\n");
  f.fake.clock.advance(121'000);
  EXPECT_TRUE(f.ends([&] { onClockTick(f.door); }));
  EXPECT_EQ(f.fake.console.transcript, "** YOU HAVE 2 MINUTES REMAINING!! **\n" + kLimitLine);
  EXPECT_EQ(f.fake.link.sent, "");
}

TEST(VisitClockTest, WarningWhileALineIsTypedLeavesTheLineOpen) {
  DoorFixture f({.ansi = false, .allowedMinutes = 3});
  armTimer(f.door.events, f.door.clock, 1, onClockTick);
  f.fake.keyboard.type("ab");
  f.fake.clock.at(2000, [&] { f.fake.keyboard.type("c\r"); });
  EXPECT_EQ(editLine(f.door), "abc");
  EXPECT_EQ(f.fake.link.sent, "ab\a\r** YOU HAVE 2 MINUTES REMAINING!! **c\r\n");
}

TEST(VisitClockTest, VisitAcrossMidnightIsTimed) {
  DoorFixture f({.allowedMinutes = 30});
  f.fake.clock.setTimeOfDay("23:50:00");
  startVisitClock(f.door);

  f.fake.clock.advance(1621'000);
  ASSERT_EQ(f.fake.clock.clockText(), "00:17:01");
  onClockTick(f.door);
  EXPECT_EQ(f.fake.link.sent, warning("2"));
  f.fake.clock.advance(180'000);
  EXPECT_TRUE(f.ends([&] { onClockTick(f.door); }));
  EXPECT_EQ(f.fake.console.transcript, kLimitLine);
}

// The operator's clock may jump during a visit; the caller's time, its
// warning and the idle limit go by elapsed time all the same.
TEST(VisitClockTest, StepsOfTheWallClockMoveNoLimit) {
  struct Case {
    const char* name;
    std::string start;
    std::int64_t stepAtMillis;
    int stepSeconds;
  };
  const Case cases[] = {
      {"daylight saving begins", "01:59:49", 11'000, 3600},
      {"daylight saving ends", "02:59:49", 11'000, -3600},
      {"clock set forward an hour", "10:00:00", 5'000, 3600},
      {"clock set back an hour", "10:00:00", 5'000, -3600},
      {"clock set back past midnight", "00:00:30", 60'000, -7200},
  };
  for (const Case& c : cases) {
    for (const bool idleFirst : {false, true}) {
      DoorFixture f({.ansi = false, .allowedMinutes = 30, .idleLimitText = idleFirst ? "5" : "60"});
      f.fake.clock.setTimeOfDay(c.start);
      startVisitClock(f.door);
      armTimer(f.door.events, f.door.clock, 1, onClockTick);
      f.fake.clock.at(c.stepAtMillis, [&] { f.fake.clock.stepTimeOfDay(c.stepSeconds); });
      EXPECT_TRUE(f.ends([&] { editLine(f.door); })) << c.name;
      if (idleFirst) {
        EXPECT_EQ(f.fake.clock.steadyMillis(), 304'000)
            << c.name << ": goodbye after the idle limit";
        EXPECT_TRUE(f.fake.link.sent.starts_with("NO INPUT IN 5 MINUTES!")) << c.name;
      } else {
        EXPECT_EQ(f.fake.clock.steadyMillis(), 1801'000) << c.name;
        EXPECT_EQ(f.fake.link.sent, "\a\r** YOU HAVE 2 MINUTES REMAINING!! **\r\n") << c.name;
        EXPECT_EQ(f.fake.console.transcript, kLimitLine) << c.name;
      }
    }
  }
}

// A write that waits on a caller who stopped reading is given up when the
// caller's time is over: the first moment at which the time check ends
// the visit, wherever in its second the clock started.
TEST(VisitClockTest, WritesWaitNoLongerThanTheVisit) {
  const struct {
    float allowance;
    std::int64_t startMillis;
  } cases[] = {{30, 0}, {30, 999}, {0.05f, 400}, {0.2f, 1500}, {0, 250}, {-1, 0}, {1e30f, 0}};
  for (const auto& c : cases) {
    DoorFixture f({.allowedMinutes = c.allowance});
    f.fake.clock.advance(c.startMillis);
    startVisitClock(f.door);
    ASSERT_TRUE(f.fake.link.writeDeadline);
    const std::int64_t deadline = *f.fake.link.writeDeadline;
    if (c.allowance > 1e9f) {
      EXPECT_GT(deadline, std::int64_t{1} << 40) << "a deadline for ever";
      continue;
    }
    if (deadline > c.startMillis) {
      f.fake.clock.advance(deadline - 1 - c.startMillis);
      EXPECT_FALSE(f.ends([&] { checkTimeLimit(f.door); })) << c.allowance << " at " << deadline;
      f.fake.clock.advance(1);
    }
    EXPECT_TRUE(f.ends([&] { checkTimeLimit(f.door); })) << c.allowance << " at " << deadline;
  }
}

TEST(VisitClockTest, ChecksWaitForTheVisitClock) {
  fakes::FakePlatform fake;
  const VariantProfile profile;
  AssembledDoor assembled(profile, fake.devices());
  Door& door = assembled.door;
  door.visitClock.warningArmed = true;
  door.visitClock.warnBelow = 5;
  onClockTick(door);
  EXPECT_EQ(fake.console.transcript, "");
}

}  // namespace
}  // namespace door
