#include "startup/error_trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/door.h"
#include "fakes/fake_platform.h"
#include "program/assembled_door.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;

TEST(ErrorReportTest, NamesTheErrorAndTheFile) {
  const struct {
    RuntimeError error;
    std::string report;
  } cases[] = {
      {RuntimeError(kFileNotFound, "HELP.INF"), "Error 53: File not found (HELP.INF)"},
      {RuntimeError(kInputPastEnd), "Error 62: Input past end of file"},
      {RuntimeError(kIllegalFunctionCall), "Error 5: Illegal function call"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorReport(c.error), c.report);
}

TEST(ErrorReportTest, ALongNameIsShortenedToKeepTheReportOnOneRow) {
  const std::string report = errorReport(RuntimeError(kBadFileName, std::string(500, 'x')));
  EXPECT_LE(report.size(), 79u);
  EXPECT_TRUE(report.starts_with("Error 64: Bad file name (xxx"));
  EXPECT_TRUE(report.ends_with("x...)"));
}

TEST(ErrorTrapTest, DeviceErrorsAndOverflowsEndSilently) {
  const struct {
    int code;
    std::string shown;
  } cases[] = {
      {kDeviceIoError, ""},
      {kOverflow, ""},
      {kFileNotFound, "Error 53: File not found (X)\n"},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    AssembledDoor assembled{vorbeckProfile(), fake.devices()};
    Door& door = assembled.door;
    EXPECT_THROW(onRuntimeError(door, RuntimeError(c.code, "X")), DoorEnded);
    EXPECT_EQ(fake.console.transcript, c.shown) << c.code;
    // The system log has every one, the silent ones too.
    EXPECT_EQ(fake.systemLog.texts(),
              std::vector<std::string>{"start-up ended by error " + std::to_string(c.code) + ": " +
                                       errorName(c.code) + " (X); door directory /srv/door"});
  }
}

// Once the visit runs, the caller's name and the node say whose visit it was.
TEST(ErrorTrapTest, SystemLogNamesTheVisitsCallerAndNode) {
  FakePlatform fake;
  fake.link.carrier = true;
  AssembledDoor assembled{vorbeckProfile(), fake.devices()};
  Door& door = assembled.door;
  // The visit clock has started the visit's seconds.
  door.visitSeconds.now(fake.clock);
  door.state.caller.callerName = "Ada \"Lady\" Lovelace     ";
  door.state.caller.node = "3";
  EXPECT_THROW(onRuntimeError(door, RuntimeError(kDiskFull, "PENDQ.DAT")), DoorEnded);
  ASSERT_EQ(fake.systemLog.messages.size(), 1u);
  EXPECT_EQ(fake.systemLog.messages[0].first, SystemLog::Priority::error);
  EXPECT_EQ(fake.systemLog.messages[0].second,
            "node 3: visit of caller \"Ada \\\"Lady\\\" Lovelace\" ended by error 61: Disk full "
            "(PENDQ.DAT)");
}

// What fails before the visit's trap exists (building the devices) or
// after it (giving them back) still ends with status 0 and one line.
TEST(ErrorTrapTest, FailuresOutsideTheVisitEndWithOneLine) {
  const struct {
    const char* name;
    std::function<int()> program;
    std::string report;  // empty: nothing reported
  } cases[] = {
      {"an ending visit", [] { return 0; }, ""},
      {"a run-time error", []() -> int { throw RuntimeError(kDeviceUnavailable, "/dev/ttyS1"); },
       "Error 68: Device unavailable (/dev/ttyS1)"},
      {"a failure of the program's environment",
       []() -> int { throw std::runtime_error("no wake pipe"); },
       "Error 5: Illegal function call (no wake pipe)"},
      {"a failure over two lines", []() -> int { throw std::runtime_error("first\nsecond"); },
       "Error 5: Illegal function call (first second)"},
      {"no memory", []() -> int { throw std::bad_alloc(); }, "Error 7: Out of memory"},
      {"something else", []() -> int { throw 42; }, "Error 5: Illegal function call"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> reported;
    EXPECT_EQ(runTrapped(c.program, [&](const std::string& line) { reported.push_back(line); }), 0)
        << c.name;
    EXPECT_EQ(reported,
              c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report})
        << c.name;
  }
}

}  // namespace
}  // namespace door
