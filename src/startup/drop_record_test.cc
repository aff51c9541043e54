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

using fakes::FakeFiles;
using fakes::raisedBy;
using fakes::RaisedError;

class DropRecordTest : public ::testing::Test {
 protected:
  static constexpr char kPath[] = "C:\\BBS\\CALLER.DAT";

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

  static float lockFor(const std::string& tail) { return lockedRateOf(tail); }

  CallerFacts readCaller(const std::string& path = kPath) { return door::readCaller(files, path); }

  FakeFiles files;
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
  files.contents["C:\\BBS\\CALLER.DAT"] =
      record("-1", 'Y', " 2400", "JOHN Q PUBLIC") + std::string(128, 'x');
  const CallerFacts state = readCaller();
  EXPECT_TRUE(state.sysopDisplay);
  EXPECT_EQ(state.graphicsMode, Graphics::ansi);
  EXPECT_EQ(state.baudText, " 2400");
  EXPECT_EQ(state.callerName, "JOHN Q PUBLIC            ");
}

TEST_F(DropRecordTest, DisplayFlagAndGraphicsFlag) {
  const struct {
    std::string display;
    char graphics;
    bool sysopDisplay;
    Graphics graphicsMode;
  } cases[] = {
      {"-1", 'Y', true, Graphics::ansi},   {" 0", 'N', false, Graphics::plain},
      {"  ", 'y', false, Graphics::plain}, {"1", '\0', false, Graphics::plain},
      {"X", 'Y', false, Graphics::ansi},   {"-2", 'N', false, Graphics::plain},
      {"-.", 'N', false, Graphics::plain}, {"99", 'N', false, Graphics::plain},
      {"-1", 'N', true, Graphics::plain},
  };
  for (const auto& c : cases) {
    files.contents["C:\\BBS\\CALLER.DAT"] = record(c.display, c.graphics, "2400", "A");
    const CallerFacts caller = readCaller();
    EXPECT_EQ(caller.sysopDisplay, c.sysopDisplay) << c.display;
    EXPECT_EQ(caller.graphicsMode, c.graphicsMode) << c.graphics;
  }
}

TEST_F(DropRecordTest, AMissingTextDropFileIsNotMadeAndLeavesTheAllowance) {
  for (int visit = 1; visit <= 2; ++visit) {
    const CallerFacts caller = readCaller("/bbs/node1/DOOR.SYS");
    EXPECT_TRUE(files.contents.empty()) << "visit " << visit;
    EXPECT_EQ(caller.baudText, std::string(5, '\0'));
    EXPECT_EQ(allowedMinutesFor(30, caller), 30);
  }
}

TEST_F(DropRecordTest, AMissingFileIsCreatedAndReadsAsZeroBytes) {
  const CallerFacts caller = readCaller();
  EXPECT_TRUE(files.exists("C:\\BBS\\CALLER.DAT"));
  EXPECT_EQ(caller.baudText, std::string(5, '\0'));
  EXPECT_EQ(caller.callerName, std::string(25, '\0'));
  EXPECT_EQ(caller.graphicsMode, Graphics::plain);
  EXPECT_FALSE(caller.sysopDisplay);
}

TEST_F(DropRecordTest, AGarbledNameIsABadFileNameAndNothingIsCreated) {
  for (const std::string& name :
       {std::string("CALL\x01ER.DAT"), std::string("\x7f"), std::string()}) {
    EXPECT_EQ(raisedBy([&] { readCaller(name); }), (RaisedError{kBadFileName, name}));
  }
  EXPECT_TRUE(files.contents.empty());
}

TEST_F(DropRecordTest, AShortFileReadsAsZeroBytesPastItsEnd) {
  files.contents["C:\\BBS\\CALLER.DAT"] = record("-1", 'Y', "9600", "ANNE").substr(0, 90);
  const CallerFacts caller = readCaller();
  EXPECT_EQ(caller.baudText, "9600 ");
  EXPECT_EQ(caller.callerName, "ANNE  " + std::string(19, '\0'));
}

TEST_F(DropRecordTest, TheDropFilesMinutesLeftCanOnlyShortenTheAllowance) {
  const struct {
    float configured;
    std::string minutesLeft;
    float allowed;
  } cases[] = {
      {30, "10", 10},   {30, "45", 30}, {30, "30", 30},   {30, "0", 0},     {30, "-5", 0},
      {30, "", 30},     {30, "x", 30},  {30, "1E39", 30}, {0.5, "10", 0.5}, {30, "2.5", 2.5},
      {30, "7200", 30}, {0, "10", 0},   {-1, "0", -1},
  };
  // 7200 is seconds written where minutes belong: KVRN.CFG's limit holds.
  // No minutes left (0 or less) leave none; an allowance of 0 is already
  // over and stays so.
  for (const auto& c : cases) {
    files.contents["/bbs/node4/DOOR32.SYS"] =
        "2\r\n0\r\n38400\r\nBBS\r\n1\r\nAnne\r\nA\r\n20\r\n" + c.minutesLeft + "\r\n1\r\n4\r\n";
    const CallerFacts caller = readCaller("/bbs/node4/DOOR32.SYS");
    EXPECT_EQ(allowedMinutesFor(c.configured, caller), c.allowed)
        << c.configured << " and \"" << c.minutesLeft << '"';
    EXPECT_EQ(caller.node, "4");
  }
}

TEST_F(DropRecordTest, ARecordLeavesTheAllowanceAndHasNoNode) {
  files.contents["C:\\BBS\\CALLER.DAT"] = record("-1", 'Y', " 2400", "JOHN");
  const CallerFacts caller = readCaller();
  EXPECT_EQ(allowedMinutesFor(30, caller), 30);
  EXPECT_EQ(caller.node, "");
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
    EXPECT_EQ(rateAfterLock(c.lockedRate, c.baudText), c.after)
        << c.lockedRate << " over \"" << c.baudText << '"';
  }
}

TEST_F(DropRecordTest, ZeroLockFromTheCommandLineKeepsTheRate) {
  files.contents["C:\\BBS\\CALLER.DAT"] = record(" 0", 'N', " 2400", "A");
  EXPECT_EQ(rateAfterLock(lockFor("/C=0"), readCaller().baudText), " 2400");
}

}  // namespace
}  // namespace door
