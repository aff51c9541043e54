#include "platform/linux_files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "fakes/door_files.h"
#include "fakes/raised_error.h"
#include "fakes/scratch_directory.h"
#include "platform/errors.h"

namespace door {
namespace {

using fakes::fileText;
using fakes::raisedBy;
using fakes::RaisedError;

namespace fs = std::filesystem;

// Each test runs in a fresh, empty current directory.
class LinuxFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(directory_.path());
  }
  void TearDown() override { fs::current_path(previous_); }

  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  std::string readAll(const std::string& name) {
    auto file = files_.openForReading(name);
    std::string text;
    char buffer[3];
    while (std::size_t got = file->readSome(buffer)) text.append(buffer, got);
    return text;
  }

  LinuxFiles files_;
  fakes::ScratchDirectory directory_{"linux_files_test"};
  fs::path previous_;
};

TEST_F(LinuxFilesTest, FindsNamesIgnoringCaseExactMatchFirst) {
  writeFile("FILES.LST", "upper");
  EXPECT_EQ(readAll("files.lst"), "upper");
  EXPECT_EQ(readAll("Files.Lst"), "upper");

  writeFile("files.lst", "lower");
  EXPECT_EQ(readAll("files.lst"), "lower");
  EXPECT_EQ(readAll("FILES.LST"), "upper");
}

TEST_F(LinuxFilesTest, LooksUpIgnoringCaseInTheNamedDirectory) {
  fs::create_directory("sub");
  writeFile("sub/HELP.INF", "help");
  EXPECT_EQ(readAll("sub/help.inf"), "help");
  EXPECT_EQ(readAll((directory_.path() / "sub/Help.Inf").string()), "help");
}

TEST_F(LinuxFilesTest, WritingReplacesAppendingAddsAndBothWriteAMatchingFile) {
  writeFile("PENDQ.DAT", "old contents");
  auto first = files_.openForWriting("pendq.dat");
  first->write("GAME.ZIP\r\n");
  first->close();
  auto second = files_.openForAppending("Pendq.Dat");
  second->write("VOL7\r\n");
  second->close();
  EXPECT_EQ(fileText("PENDQ.DAT"), "GAME.ZIP\r\nVOL7\r\n");
  EXPECT_FALSE(fs::exists("pendq.dat"));
}

TEST_F(LinuxFilesTest, CreatedFilesGetTheNameAsGiven) {
  files_.openForAppending("New.Txt")->close();
  files_.openForWriting("other.TXT")->close();
  EXPECT_TRUE(fs::exists("New.Txt"));
  EXPECT_TRUE(fs::exists("other.TXT"));
}

TEST_F(LinuxFilesTest, ReadsRecordsWithZeroBytesPastTheEnd) {
  std::string bytes(128, 'a');
  bytes += std::string(10, 'b');
  writeFile("DORINFO.DEF", bytes);

  const DropRecordBytes first = files_.readRecord("dorinfo.def", 1);
  EXPECT_EQ(std::string(first.begin(), first.end()), std::string(128, 'a'));

  const DropRecordBytes second = files_.readRecord("dorinfo.def", 2);
  EXPECT_EQ(std::string(second.begin(), second.end()),
            std::string(10, 'b') + std::string(118, '\0'));

  const DropRecordBytes third = files_.readRecord("dorinfo.def", 3);
  EXPECT_EQ(std::string(third.begin(), third.end()), std::string(128, '\0'));
}

TEST_F(LinuxFilesTest, MissingRecordFileIsCreatedEmpty) {
  const DropRecordBytes record = files_.readRecord("DROP.DAT", 1);
  EXPECT_EQ(std::string(record.begin(), record.end()), std::string(128, '\0'));
  ASSERT_TRUE(fs::exists("DROP.DAT"));
  EXPECT_EQ(fs::file_size("DROP.DAT"), 0u);
}

// The BBS runs as another user and leaves its drop file 0444: the door
// reads it without asking to write. Root may write anything, so as root
// the read is made by a child that has become nobody.
TEST_F(LinuxFilesTest, AReadOnlyRecordFileOfAnotherUserIsRead) {
  writeFile("CALLER.DAT", std::string(128, 'r'));
  fs::permissions("CALLER.DAT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(directory_.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
    DropRecordBytes record{};
    const RaisedError error = raisedBy([&] { record = files_.readRecord("caller.dat", 1); });
    if (error.code != 0) ::_exit(error.code == kPermissionDenied ? 70 : 2);
    ::_exit(std::string(record.begin(), record.end()) == std::string(128, 'r') ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "70: permission denied, 1: wrong bytes, 2: other error";
}

TEST_F(LinuxFilesTest, RemoveIgnoresCaseAndMissingFiles) {
  writeFile("PENDQ.DAT", "x");
  files_.remove("pendq.dat");
  EXPECT_FALSE(fs::exists("PENDQ.DAT"));
  EXPECT_NO_THROW(files_.remove("pendq.dat"));
}

// A link where the door writes is not followed, whatever it points at: an
// existing file of someone else's stays as it was, a dangling link makes
// nothing. Reading through a link stays as it was.
TEST_F(LinuxFilesTest, FilesAreNeverWrittenThroughASymbolicLink) {
  writeFile("TARGET", "kept");
  const struct {
    const char* what;
    const char* target;
    std::function<void(LinuxFiles&)> write;
  } cases[] = {
      {"writing, to a file", "TARGET", [](LinuxFiles& f) { f.openForWriting("pendq.dat"); }},
      {"appending, to a file", "TARGET", [](LinuxFiles& f) { f.openForAppending("PENDQ.DAT"); }},
      {"writing, dangling", "MADE", [](LinuxFiles& f) { f.openForWriting("PENDQ.DAT"); }},
      {"appending, dangling", "MADE", [](LinuxFiles& f) { f.openForAppending("PENDQ.DAT"); }},
  };
  for (const auto& c : cases) {
    fs::remove("PENDQ.DAT");
    ASSERT_EQ(::symlink(c.target, "PENDQ.DAT"), 0);
    EXPECT_EQ(raisedBy([&] { c.write(files_); }).code, kPathFileAccessError) << c.what;
    EXPECT_EQ(fileText("TARGET"), "kept") << c.what;
    EXPECT_FALSE(fs::exists("MADE")) << c.what;
  }
  ASSERT_EQ(::symlink("TARGET", "HELP.INF"), 0);
  char bytes[8];
  EXPECT_EQ(files_.openForReading("HELP.INF")->readSome(bytes), 4u);
}

// A read-only file system refuses to unlink before it looks for the name.
TEST_F(LinuxFilesTest, AMissingFileIsGoneOnAReadOnlyFileSystemToo) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A mount namespace of the child's own, where the scratch directory is
    // read-only; 2: the machine does not allow it.
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(2);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
    const std::string here = fs::current_path().string();
    if (::mount(here.c_str(), here.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, here.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      ::_exit(2);
    }
    // The working directory is still the one under the mount until entered
    // again.
    if (::chdir(here.c_str()) != 0) ::_exit(2);
    if (::unlink("PENDQ.DAT") == 0 || errno != EROFS) ::_exit(2);
    const RaisedError error = raisedBy([&] { files_.remove("PENDQ.DAT"); });
    ::_exit(error.code == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no read-only mount here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "removing a missing file failed";
}

TEST_F(LinuxFilesTest, FailuresCarryTheCodeAndTheName) {
  fs::create_directory("ADIR");
  writeFile("locked", "x");
  ::chmod("locked", 0);
  const bool root = ::geteuid() == 0;

  struct Case {
    const char* what;
    std::function<void(LinuxFiles&)> action;
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"missing file", [](LinuxFiles& f) { f.openForReading("HELP.INF"); }, "HELP.INF",
       kFileNotFound},
      {"missing directory", [](LinuxFiles& f) { f.openForReading("nodir/HELP.INF"); },
       "nodir/HELP.INF", kPathNotFound},
      {"create in missing directory", [](LinuxFiles& f) { f.openForWriting("nodir/X"); }, "nodir/X",
       kPathNotFound},
      {"read a directory", [](LinuxFiles& f) { f.openForReading("adir"); }, "adir",
       kPathFileAccessError},
      {"write a directory", [](LinuxFiles& f) { f.openForWriting("ADIR"); }, "ADIR",
       kPathFileAccessError},
      {"append to a directory", [](LinuxFiles& f) { f.openForAppending("ADIR"); }, "ADIR",
       kPathFileAccessError},
      {"record file is a directory", [](LinuxFiles& f) { f.readRecord("ADIR", 1); }, "ADIR",
       kPathFileAccessError},
      {"remove a directory", [](LinuxFiles& f) { f.remove("ADIR"); }, "ADIR", kPathFileAccessError},
      {"path through a file", [](LinuxFiles& f) { f.openForReading("locked/x"); }, "locked/x",
       kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedBy([&] { c.action(files_); }), (RaisedError{c.code, c.name})) << c.what;
  }
  if (!root) {
    EXPECT_EQ(raisedBy([&] { files_.openForReading("LOCKED"); }).code, kPermissionDenied);
  }
}

TEST_F(LinuxFilesTest, FifoIsRefusedWithoutHanging) {
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  EXPECT_EQ(raisedBy([&] { files_.openForReading("pipe"); }).code, kPathFileAccessError);
}

// A text read from an endless device would never reach its end.
TEST_F(LinuxFilesTest, DeviceIsRefusedAsAText) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  ASSERT_EQ(::symlink("/dev/zero", "HELP.INF"), 0);
  EXPECT_EQ(raisedBy([&] { files_.openForReading("HELP.INF"); }).code, kPathFileAccessError);
  EXPECT_EQ(files_.readRecord("HELP.INF", 1), DropRecordBytes{});
}

TEST_F(LinuxFilesTest, DiskFullIsReportedByWrite) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto file = files_.openForWriting("/dev/full");
  EXPECT_EQ(raisedBy([&] { file->write("x"); }), (RaisedError{kDiskFull, "/dev/full"}));
}

}  // namespace
}  // namespace door
