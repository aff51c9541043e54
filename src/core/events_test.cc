#include "core/events.h"

#include <gtest/gtest.h>

#include "fakes/door_fixture.h"
#include "terminal/output.h"
#include "timing/visit_clock.h"

namespace door {
namespace {

using fakes::DoorFixture;

// What the test handlers below record; handlers are plain functions.
struct Record {
  int calls = 0;
  int depth = 0;
  int deepest = 0;
  fakes::FakePlatform* fake = nullptr;
};
Record record;

void countTick(Door&) {
  ++record.calls;
}

// A handler that takes two seconds and polls on its way.
void slowTick(Door& door) {
  ++record.calls;
  record.deepest = std::max(record.deepest, ++record.depth);
  record.fake->clock.advance(2000);
  pollEvents(door);
  --record.depth;
}

// F8 is pressed while the tick's handler runs, just before its output.
void tickWithF8(Door& door) {
  record.fake->keyboard.pressF8();
  onClockTick(door);
}

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = Record{};
    record.fake = &f.fake;
  }
  DoorFixture f{{.ansi = false}};
};

TEST_F(EventsTest, OnePollServesOneTickHoweverLateItIs) {
  armTimer(f.door.events, f.door.clock, 1, countTick);
  f.fake.clock.advance(5500);
  pollEvents(f.door);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 1);
  f.fake.clock.advance(500);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 2);
}

TEST_F(EventsTest, TickIsPendingOnlyOnceDueWhileTheTimerIsOn) {
  armTimer(f.door.events, f.door.clock, 3, countTick);
  f.fake.clock.advance(2999);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 0);
  f.fake.clock.advance(1);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 1);
  stopTimer(f.door.events);
  f.fake.clock.advance(10'000);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 1);
}

// While the keyboard vouches that no F8 waits, a poll does not ask it (the
// press made here to show it is not taken); a tick due is served all the
// same, and the keyboard asked once its moment has come.
TEST_F(EventsTest, PollsLeaveTheKeyboardAloneWhileItVouchesForNoHotKey) {
  const std::int64_t start = f.fake.clock.steadyMillis();
  f.fake.keyboard.hotKeyQuiet = start + 5000;
  armTimer(f.door.events, f.door.clock, 1, countTick);
  pollEvents(f.door);
  f.fake.clock.advance(1000);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 1);
  f.fake.keyboard.pressF8();
  f.fake.clock.advance(500);
  pollEvents(f.door);
  EXPECT_EQ(f.fake.keyboard.hotKeys, 1);
  f.fake.clock.advance(3500);
  EXPECT_TRUE(f.ends([&] { pollEvents(f.door); }));
}

// The poll after a line takes the clock as the line went out; after a
// wait it looks again.
TEST_F(EventsTest, AWaitAfterALineEndsItsLookAtTheClock) {
  armTimer(f.door.events, f.door.clock, 1, countTick);
  printLine(f.door, "line");
  f.fake.clock.advance(1000);
  waitForActivity(f.door.events, f.door.clock, f.door.console, 0);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 1);
}

TEST_F(EventsTest, F8PressedBeforeAPollIsServedByIt) {
  f.fake.keyboard.pressF8();
  EXPECT_TRUE(f.ends([&] { pollEvents(f.door); }));
  EXPECT_EQ(f.fake.link.sent, "         Vorbeck Returning you to the Example BBS\r\n");
}

TEST_F(EventsTest, TickDueWhileItsHandlerRunsWaitsForItToEnd) {
  armTimer(f.door.events, f.door.clock, 1, slowTick);
  f.fake.clock.advance(1000);
  pollEvents(f.door);
  EXPECT_EQ(record.deepest, 1);
  EXPECT_EQ(record.calls, 1);
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 2);
}

// The goodbye's own three-second tick is served although F8 came inside
// the one-second tick's handler.
TEST_F(EventsTest, F8InsideTheTickHandlerStillGetsItsThreeSeconds) {
  DoorFixture g({.ansi = false, .allowedMinutes = 3});
  record.fake = &g.fake;
  armTimer(g.door.events, g.door.clock, 1, tickWithF8);
  g.fake.clock.advance(1000);
  EXPECT_TRUE(g.ends([&] { pollEvents(g.door); }));
  EXPECT_EQ(g.fake.link.sent, "\a\r         Vorbeck Returning you to the Example BBS\r\n");
  EXPECT_EQ(g.fake.clock.steadyMillis(), 4000);
}

TEST_F(EventsTest, NothingIsServedInsideTheErrorTrap) {
  armTimer(f.door.events, f.door.clock, 1, countTick);
  f.fake.clock.advance(1000);
  f.fake.keyboard.pressF8();
  f.door.events.eventsStopped = true;
  pollEvents(f.door);
  EXPECT_EQ(record.calls, 0);
  EXPECT_EQ(f.fake.link.sent, "");
}

}  // namespace
}  // namespace door
