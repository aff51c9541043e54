// What the operator reads afterwards: the visit log of --log and the system
// log, each on the real program, the system log through a scratch /dev/log
// in a mount namespace of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/private_mounts.h"
#include "e2e/visit.h"
#include "fakes/scratch_directory.h"

namespace door::e2e {
namespace {

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const std::string& message : messages) all += message + "\n";
  return all;
}

// A visit log and a system log of the test's own.
class OperatorLogs {
 public:
  OperatorLogs() : socket_(mounts_.systemLogSocket()) {}

  const std::optional<std::string>& failure() const { return mounts_.failure(); }
  SessionSetup setup(const VisitFiles& files) const {
    SessionSetup setup = visitSetup("KVRN2", files);
    setup.arguments = {"--log", (logs_.path() / "visits.log").string()};
    return setup;
  }
  std::string visitLog() const { return fileBytes(logs_.path() / "visits.log"); }
  std::string systemLog(const std::string& awaited) const {
    return joined(systemLogMessages(socket_, awaited));
  }

 private:
  fakes::ScratchDirectory logs_{"kvrn-log"};
  PrivateMounts mounts_;
  int socket_;
};

// The port KVRN.CFG names is not there: the operator's screen, the visit
// log's start line and the system log say so, and the caller's side gets
// nothing, as before.
TEST(OperatorLogsTest, LocalModeFromAnAbsentPortSaysWhy) {
  OperatorLogs logs;
  if (logs.failure()) GTEST_SKIP() << *logs.failure();
  VisitFiles files;
  files.config.port = "/dev/ttyKVRN9";
  DoorSession door(logs.setup(files));
  const std::string why = "/dev/ttyKVRN9 does not exist";
  EXPECT_TRUE(door.waitForConsole(
      [&](const std::string& bytes) { return bytes.find(" Local Mode: " + why) != bytes.npos; }));
  EXPECT_TRUE(waitForScreen(door, files.menu.prompt()));
  door.pressF8();
  ASSERT_EQ(door.waitForExit(), 0);
  EXPECT_EQ(door.callerBytes(), "");
  const std::string start =
      "start caller \"Ada Lovelace\" rate 2400 local plain, local because " + why + "\n";
  EXPECT_NE(logs.visitLog().find(start), std::string::npos) << logs.visitLog();
  const std::string warned = "KVRN2[" + std::to_string(door.pid()) + "]: local mode in " +
                             std::filesystem::canonical(door.directory()).string() + ": " + why;
  const std::string all = logs.systemLog(warned);
  EXPECT_NE(all.find(warned), std::string::npos) << all;
}

// KVRN3.BAT saved with CR LF: its "#!/bin/sh" line names a program with a
// CR in its name. The CR is named, escaped, wherever the request's fate
// is told (the operator's screen, where a raw CR would put the rest of the
// line over its start, and both logs), and no line of either log holds a
// raw control code.
TEST(OperatorLogsTest, ABatchFilesCarriageReturnReachesNoLogRaw) {
  OperatorLogs logs;
  if (logs.failure()) GTEST_SKIP() << *logs.failure();
  VisitFiles files;
  SessionSetup setup = logs.setup(files);
  setup.files["KVRN3.BAT"] = "#!/bin/sh\r\necho restoring\r\n";
  ScriptedVisit visit("KVRN2", files, setup);
  visit.request("GAME.ZIP", "VOL7");
  EXPECT_TRUE(waitForScreen(visit.door(), "KVRN3.BAT (#!/bin/sh\\x0D): "))
      << operatorScreen(visit.door()).text();
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
  const std::string kept = "KVRN2[" + std::to_string(visit.door().pid()) +
                           "]: request kept in UNSENT.LOG (KVRN3.BAT (#!/bin/sh\\x0D): ";
  const std::string system = logs.systemLog(kept);
  EXPECT_NE(system.find(kept), std::string::npos) << system;
  const std::string visits = logs.visitLog();
  EXPECT_NE(visits.find("request \"GAME.ZIP\" \"VOL7\" not run (KVRN3.BAT (#!/bin/sh\\x0D): "),
            std::string::npos)
      << visits;
  for (const std::string& log : {system, visits}) {
    for (const char c : log) {
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << printable(log);
    }
  }
}

}  // namespace
}  // namespace door::e2e
