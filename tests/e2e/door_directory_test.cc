#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/private_mounts.h"
#include "e2e/visit.h"
#include "fakes/scratch_directory.h"

namespace door::e2e {
namespace {

namespace fs = std::filesystem;

// The batch file says what it got instead of writing it down: the door
// directory may take nothing.
constexpr const char* kTellingBatch = "for word in \"$@\"; do printf '[%s]\\n' \"$word\"; done\n";

void writeDoorFiles(const fs::path& directory, const VisitFiles& files, bool batchFile) {
  for (const auto& [name, bytes] : doorFiles(files)) {
    if (name == "KVRN3.BAT") continue;
    std::ofstream(directory / name, std::ios::binary) << bytes;
  }
  if (batchFile) std::ofstream(directory / "KVRN3.BAT", std::ios::binary) << kTellingBatch;
}

// Fills what is left of the filesystem.
void fill(const fs::path& directory) {
  std::ofstream filler(directory / "FILLER", std::ios::binary);
  const std::string block(4096, 'x');
  while (filler.write(block.data(), block.size())) {
  }
}

enum class Fault { full, readOnly };

struct DirectoryCase {
  const char* name;
  Fault fault;
  const char* told;  // what the operator is told of PENDQ.DAT
};

void PrintTo(const DirectoryCase& c, std::ostream* out) {
  *out << c.name;
}

// A door directory on a small filesystem, or read-only, in a namespace of
// the test's own, with the visit log outside it.
class DoorDirectory {
 public:
  DoorDirectory(Fault fault, bool batchFile) {
    if (mounts_.failure()) return;
    if (!mounts_.smallFilesystem(door_.string(), 64 * 1024)) return;
    writeDoorFiles(door_.path(), files_, batchFile);
    if (fault == Fault::full) {
      fill(door_.path());
    } else {
      mounts_.readOnly(door_.string());
    }
  }

  PrivateMounts& mounts() { return mounts_; }
  const VisitFiles& files() const { return files_; }
  SessionSetup setup() const {
    SessionSetup setup = visitSetup("KVRN2", files_);
    setup.sharedDirectory = door_.string();
    setup.arguments = {"--log", (elsewhere_.path() / "visits.log").string()};
    return setup;
  }
  std::string log() const {
    std::ifstream in(elsewhere_.path() / "visits.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // The directories outlive the mounts on them: a directory still mounted
  // on cannot be removed.
  fakes::ScratchDirectory door_{"kvrn-door"};
  fakes::ScratchDirectory elsewhere_{"kvrn-log"};
  PrivateMounts mounts_;
  VisitFiles files_;
};

class HandOffDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

// A door directory that takes no PENDQ.DAT still hands the request over:
// the caller gets the second question and the goodbye, the batch file runs
// with both answers, and the operator and the visit log are told what
// failed.
TEST_P(HandOffDirectoryTest, BatchFileStillRunsWithBothAnswers) {
  const DirectoryCase& c = GetParam();
  DoorDirectory directory(c.fault, true);
  if (directory.mounts().failure()) GTEST_SKIP() << *directory.mounts().failure();
  ScriptedVisit visit("KVRN2", directory.files(), directory.setup());
  visit.request("GAME.ZIP", "VOL7");
  EXPECT_TRUE(waitForScreen(visit.door(), c.told)) << operatorScreen(visit.door()).text();
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
  const std::string log = directory.log();
  EXPECT_NE(log.find("request \"GAME.ZIP\" \"VOL7\" exit 0, " + std::string(c.told)),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("batch output \"[GAME.ZIP]\"\n"), std::string::npos) << log;
  EXPECT_NE(log.find("batch output \"[VOL7]\"\n"), std::string::npos) << log;
  // A PENDQ.DAT that was never made is no failure to delete.
  EXPECT_EQ(log.find("not deleted"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HandOffDirectoryTest,
    ::testing::Values(DirectoryCase{"Full", Fault::full,
                                    "PENDQ.DAT not written: Error 61: Disk full (PENDQ.DAT)"},
                      DirectoryCase{
                          "ReadOnly", Fault::readOnly,
                          "PENDQ.DAT not written: Error 70: Permission denied (PENDQ.DAT)"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the operator must not miss reaches the system log under the
// program's name and process id: a request neither the batch file nor
// UNSENT.LOG took, with the caller's text escaped, and a visit ended by a
// silent error.
TEST(SystemLogE2ETest, LostRequestsAndSilentEndsReachTheSystemLog) {
  DoorDirectory directory(Fault::full, false);
  const int socket = directory.mounts().systemLogSocket();
  if (directory.mounts().failure()) GTEST_SKIP() << *directory.mounts().failure();
  ASSERT_GE(socket, 0);
  {
    ScriptedVisit visit("KVRN2", directory.files(), directory.setup());
    visit.request("GAME.ZIP", "x\"y");
    EXPECT_TRUE(waitForScreen(visit.door(), "x\"y not kept: Error 61: Disk full ("))
        << operatorScreen(visit.door()).text();
    visit.closingAnswer("Y");
    visit.goodbye();
    visit.ended();
    const std::string ident = "KVRN2[" + std::to_string(visit.door().pid()) + "]: ";
    const std::string lost =
        ident +
        "request not kept (KVRN3.BAT not found; UNSENT.LOG: Error 61: Disk full (UNSENT.LOG)): "
        "\"GAME.ZIP 2 2400 x\\\"y\"";
    const std::vector<std::string> messages = systemLogMessages(socket, lost);
    std::string all;
    for (const std::string& message : messages) all += message + "\n";
    EXPECT_NE(all.find(lost), std::string::npos) << all;
  }

  // An allowance too large for a number ends the visit silently (overflow).
  VisitFiles files = directory.files();
  files.config.allowedMinutes = "1e39";
  fakes::ScratchDirectory other("kvrn-overflow");
  writeDoorFiles(other.path(), files, true);
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.sharedDirectory = other.string();
  DoorSession door(setup);
  ASSERT_EQ(door.waitForExit(), 0);
  const std::string silent = "KVRN2[" + std::to_string(door.pid()) +
                             "]: start-up ended by error 6: Overflow (KVRN.CFG); door directory " +
                             std::filesystem::canonical(other.path()).string();
  std::string all;
  for (const std::string& message : systemLogMessages(socket, silent)) all += message + "\n";
  EXPECT_NE(all.find(silent), std::string::npos) << all;
}

}  // namespace
}  // namespace door::e2e
