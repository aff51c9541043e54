#include "startup/serial_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/carrier.h"
#include "core/door.h"
#include "fakes/fake_platform.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"
#include "startup/profiles.h"
#include "terminal/leave_door.h"

namespace door {
namespace {

using fakes::FakePlatform;
using fakes::raisedBy;

class SerialSetupTest : public ::testing::Test {
 protected:
  SerialSetupTest() { door.state.commSettings = ",N,8,1,CS,DS,CD"; }

  void setUp(const std::string& portName, const std::string& baudText, bool carrier) {
    door.state.config.portName = portName;
    door.state.baudText = baudText;
    fake.serial.carrier = carrier;
    selectStatusPort(door);
  }

  FakePlatform fake;
  Door door{vorbeckProfile(), fake.devices()};
};

TEST_F(SerialSetupTest, StatusPortIs3FEOnlyForCom1Exactly) {
  const struct {
    std::string portName;
    float statusPort;
  } cases[] = {
      {"COM1", 1022}, {"COM2", 766},  {"COM0", 766},
      {"com1", 766},  {"COM1 ", 766}, {"/dev/ttyUSB0", 766},
  };
  for (const auto& c : cases) {
    door.state.config.portName = c.portName;
    selectStatusPort(door);
    EXPECT_EQ(door.state.statusPort, c.statusPort) << c.portName;
  }
}

TEST_F(SerialSetupTest, CarrierIsAskedOfThePortTheStatusPortSelects) {
  setUp("COM1", " 2400", true);
  EXPECT_TRUE(carrierPresent(door));
  setUp("COM2", " 2400", true);
  EXPECT_TRUE(carrierPresent(door));
  setUp("com1", " 2400", true);
  EXPECT_TRUE(carrierPresent(door));
  EXPECT_EQ(fake.serial.carrierQueries, (std::vector<std::string>{"COM1", "COM2", "com1"}));
}

TEST_F(SerialSetupTest, DecidesTheModeAndOpensTheLinkWhenRemote) {
  const struct {
    std::string name;
    std::string portName;
    std::string baudText;
    bool carrier;
    float localMode;
    std::string openedWith;  // empty: no link
  } cases[] = {
      {"remote", "COM1", "2400", true, 0, "COM1:2400,N,8,1,CS,DS,CD"},
      {"locked rate keeps its blank", "COM1", " 19200", true, 0, "COM1: 19200,N,8,1,CS,DS,CD"},
      {"other port", "COM2", " 9600", true, 0, "COM2: 9600,N,8,1,CS,DS,CD"},
      {"no carrier", "COM1", "2400", false, 1, ""},
      {"zero bytes for a rate", "COM1", std::string(5, '\0'), true, 1, ""},
      {"a word for a rate", "COM1", "LOCAL", true, 1, ""},
      {"rate below 1", "COM1", "0.5", true, 1, ""},
      {"negative rate", "COM1", "-2400", true, 1, ""},
  };
  for (const auto& c : cases) {
    FakePlatform fresh;
    Door visit{vorbeckProfile(), fresh.devices()};
    visit.state.commSettings = ",N,8,1,CS,DS,CD";
    visit.state.config.portName = c.portName;
    visit.state.baudText = c.baudText;
    fresh.serial.carrier = c.carrier;
    selectStatusPort(visit);
    decideLocalMode(visit);
    EXPECT_EQ(visit.state.localMode, c.localMode) << c.name;
    const std::vector<std::string> opened =
        c.openedWith.empty() ? std::vector<std::string>{} : std::vector{c.openedWith};
    EXPECT_EQ(fresh.serial.openedWith, opened) << c.name;
    EXPECT_EQ(fresh.console.transcript, "") << c.name;
  }
}

TEST_F(SerialSetupTest, Com0ShowsTheNoticeAndPausesInLocalMode) {
  setUp("COM0", " 2400", true);
  decideLocalMode(door);
  EXPECT_EQ(door.state.localMode, 1);
  EXPECT_EQ(fake.console.transcript, " Local Mode\n");
  EXPECT_TRUE(fake.serial.openedWith.empty());
  // A real pause of about a second, spent waiting rather than counting.
  EXPECT_GE(fake.clock.steadyMillis(), 500);
  EXPECT_LE(fake.clock.steadyMillis(), 3000);
  EXPECT_LE(fake.clock.waits(), 5);
}

TEST_F(SerialSetupTest, F8DuringTheLocalPauseLeavesTheDoor) {
  setUp("COM0", " 2400", true);
  armHotKey(door, leaveDoor);
  fake.clock.at(200, [&] { fake.keyboard.pressF8(); });
  EXPECT_THROW(decideLocalMode(door), DoorEnded);
  // The pause stops at the press; the goodbye's three seconds follow.
  EXPECT_EQ(fake.clock.steadyMillis(), 3200);
}

TEST_F(SerialSetupTest, ARefusedOpenIsARuntimeError) {
  class RefusingLink : public fakes::FakeSerialLink {
   public:
    void serialOpen(const std::string&) override { throw RuntimeError(kBadFileName); }
  } refusing;
  FakePlatform base;
  Platform devices = base.devices();
  Platform withRefusal{refusing,      devices.console,  devices.keyboard, devices.clock,
                       devices.files, devices.commands, devices.program};
  Door visit{vorbeckProfile(), withRefusal};
  visit.state.config.portName = "COM1";
  visit.state.baudText = "14400";
  visit.state.commSettings = ",N,8,1,CS,DS,CD";
  selectStatusPort(visit);
  EXPECT_EQ(raisedBy([&] { decideLocalMode(visit); }).code, kBadFileName);
}

TEST_F(SerialSetupTest, WatchCarrierEndsTheVisitSilentlyWhenTheCallerHangsUp) {
  setUp("COM1", "2400", true);
  decideLocalMode(door);
  watchCarrier(door);
  fake.serial.carrier = false;
  EXPECT_THROW(watchCarrier(door), DoorEnded);
  EXPECT_EQ(fake.serial.sent, "");
  EXPECT_EQ(fake.console.transcript, "");
}

TEST_F(SerialSetupTest, WatchCarrierIgnoresTheLineInLocalMode) {
  setUp("COM1", "2400", false);
  decideLocalMode(door);
  ASSERT_EQ(door.state.localMode, 1);
  const std::size_t queries = fake.serial.carrierQueries.size();
  watchCarrier(door);
  EXPECT_EQ(fake.serial.carrierQueries.size(), queries);
}

}  // namespace
}  // namespace door
