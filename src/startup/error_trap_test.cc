#include "startup/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "core/door.h"
#include "fakes/fake_platform.h"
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
    Door door{vorbeckProfile(), fake.devices()};
    EXPECT_THROW(onRuntimeError(door, RuntimeError(c.code, "X")), DoorEnded);
    EXPECT_EQ(fake.console.transcript, c.shown) << c.code;
  }
}

}  // namespace
}  // namespace door
