#include "startup/drop_record.h"

#include <gtest/gtest.h>

#include <string>

#include "core/door.h"
#include "fakes/fake_platform.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;
using fakes::raisedBy;
using fakes::RaisedError;

class DropRecordTest : public ::testing::Test {
 protected:
  DropRecordTest() { door.state.config.dropFilePath = "C:\\BBS\\CALLER.DAT"; }

  // A drop record with the given fields at their offsets, the rest blanks.
  static std::string record(const std::string& display, char graphics, const std::string& rate,
                            const std::string& name) {
    std::string bytes(128, ' ');
    bytes.replace(0, display.size(), display);
    bytes[11] = graphics;
    bytes.replace(18, rate.size(), rate);
    bytes.replace(84, name.size(), name);
    return bytes;
  }

  float lockFor(const std::string& tail) {
    door.state.options.commandTail = tail;
    readRateOption(door);
    return door.state.lockedRate;
  }

  FakePlatform fake;
  Door door{vorbeckProfile(), fake.devices()};
};

TEST_F(DropRecordTest, RateOptionLocksTheRate) {
  const struct {
    std::string tail;
    float lockedRate;
  } cases[] = {
      {"", 0},
      {"   ", 0},
      {"/X", 0},
      {"/C", 19200},
      {"/c", 19200},
      {"  /C", 19200},
      {"/C=2400", 2400},
      {"/c=2400", 2400},
      {"/C=9600 /X", 9600},
      {"/C=", 19200},
      {"/C=115200", 11520},
      {"/C=X", 0},
      {"/C /C=1200", 1200},
      {"/C=1200 /C=2400", 1200},
      {"/C=9E99", 19200},
      {"/C=24\r/C=9600", 24},
      {"/B\n/C", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(lockFor(c.tail), c.lockedRate) << '"' << c.tail << '"';
}

TEST_F(DropRecordTest, ReadsTheFieldsItUses) {
  fake.files.contents["C:\\BBS\\CALLER.DAT"] =
      record("-1", 'Y', " 2400", "JOHN Q PUBLIC") + std::string(128, 'x');
  readDropRecord(door);
  const DoorState& state = door.state;
  EXPECT_EQ(state.sysopDisplay, -1);
  EXPECT_EQ(state.graphicsMode, 2);
  EXPECT_EQ(state.baudText, " 2400");
  EXPECT_EQ(state.callerName, "JOHN Q PUBLIC            ");
}

TEST_F(DropRecordTest, DisplayFlagAndGraphicsFlag) {
  const struct {
    std::string display;
    char graphics;
    float sysopDisplay;
    float graphicsMode;
  } cases[] = {
      {"-1", 'Y', -1, 2}, {" 0", 'N', 0, 1}, {"  ", 'y', 0, 1}, {"1", '\0', 1, 1}, {"X", 'Y', 0, 2},
  };
  for (const auto& c : cases) {
    fake.files.contents["C:\\BBS\\CALLER.DAT"] = record(c.display, c.graphics, "2400", "A");
    readDropRecord(door);
    EXPECT_EQ(door.state.sysopDisplay, c.sysopDisplay) << c.display;
    EXPECT_EQ(door.state.graphicsMode, c.graphicsMode) << c.graphics;
  }
}

TEST_F(DropRecordTest, AMissingFileIsCreatedAndReadsAsZeroBytes) {
  readDropRecord(door);
  EXPECT_TRUE(fake.files.exists("C:\\BBS\\CALLER.DAT"));
  EXPECT_EQ(door.state.baudText, std::string(5, '\0'));
  EXPECT_EQ(door.state.callerName, std::string(25, '\0'));
  EXPECT_EQ(door.state.graphicsMode, 1);
  EXPECT_EQ(door.state.sysopDisplay, 0);
}

TEST_F(DropRecordTest, AGarbledNameIsABadFileNameAndNothingIsCreated) {
  for (const std::string& name :
       {std::string("CALL\x01ER.DAT"), std::string("\x7f"), std::string()}) {
    door.state.config.dropFilePath = name;
    EXPECT_EQ(raisedBy([&] { readDropRecord(door); }), (RaisedError{kBadFileName, name}));
  }
  EXPECT_TRUE(fake.files.contents.empty());
}

TEST_F(DropRecordTest, AShortFileReadsAsZeroBytesPastItsEnd) {
  fake.files.contents["C:\\BBS\\CALLER.DAT"] = record("-1", 'Y', "9600", "ANNE").substr(0, 90);
  readDropRecord(door);
  EXPECT_EQ(door.state.baudText, "9600 ");
  EXPECT_EQ(door.state.callerName, "ANNE  " + std::string(19, '\0'));
}

TEST_F(DropRecordTest, TheDropFilesMinutesLeftCanOnlyShortenTheAllowance) {
  const struct {
    float configured;
    std::string minutesLeft;
    float allowed;
  } cases[] = {
      {30, "10", 10},   {30, "45", 30},   {30, "30", 30},   {30, "0", 30},
      {30, "-5", 30},   {30, "", 30},     {30, "x", 30},    {30, "1E39", 30},
      {0.5, "10", 0.5}, {30, "2.5", 2.5}, {30, "7200", 30}, {0, "10", 0},
  };
  // 7200 is seconds written where minutes belong: KVRN.CFG's limit holds.
  // An allowance of 0 is already over and stays so.
  door.state.config.dropFilePath = "/bbs/node4/DOOR32.SYS";
  for (const auto& c : cases) {
    fake.files.contents["/bbs/node4/DOOR32.SYS"] =
        "2\r\n0\r\n38400\r\nBBS\r\n1\r\nAnne\r\nA\r\n20\r\n" + c.minutesLeft + "\r\n1\r\n4\r\n";
    door.state.config.allowedMinutes = c.configured;
    readDropRecord(door);
    EXPECT_EQ(door.state.config.allowedMinutes, c.allowed)
        << c.configured << " and \"" << c.minutesLeft << '"';
    EXPECT_EQ(door.state.callerNode, "4");
  }
}

TEST_F(DropRecordTest, ARecordLeavesTheAllowanceAndHasNoNode) {
  fake.files.contents["C:\\BBS\\CALLER.DAT"] = record("-1", 'Y', " 2400", "JOHN");
  door.state.config.allowedMinutes = 30;
  readDropRecord(door);
  EXPECT_EQ(door.state.config.allowedMinutes, 30);
  EXPECT_EQ(door.state.callerNode, "");
}

TEST_F(DropRecordTest, RateOverrideReplacesANumericRate) {
  const struct {
    float lockedRate;
    std::string baudText;
    std::string after;
  } cases[] = {
      {0, " 2400", " 2400"},
      {19200, " 2400", " 19200"},
      {9600, " 2400", " 9600"},
      {19200, "LOCAL", "LOCAL"},
      {19200, std::string(5, '\0'), std::string(5, '\0')},
      {19200, "0    ", "0    "},
      {2400, "14400", " 2400"},
  };
  for (const auto& c : cases) {
    door.state.lockedRate = c.lockedRate;
    door.state.baudText = c.baudText;
    applyRateOverride(door);
    EXPECT_EQ(door.state.baudText, c.after) << c.lockedRate << " over \"" << c.baudText << '"';
  }
}

TEST_F(DropRecordTest, ZeroLockFromTheCommandLineKeepsTheRate) {
  fake.files.contents["C:\\BBS\\CALLER.DAT"] = record(" 0", 'N', " 2400", "A");
  lockFor("/C=0");
  readDropRecord(door);
  applyRateOverride(door);
  EXPECT_EQ(door.state.baudText, " 2400");
}

}  // namespace
}  // namespace door
