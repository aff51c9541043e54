#include "platform/linux_setup_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/scratch_directory.h"

namespace door {
namespace {

TEST(LinuxSetupFactsTest, CanRunFindsProgramsAsExecFindsThem) {
  fakes::ScratchDirectory scratch("kvrn-facts");
  const std::string script = scratch.string() + "/restore.sh";
  std::ofstream(script) << "exit 0\n";
  LinuxSetupFacts facts;
  EXPECT_TRUE(facts.canRun("/bin/sh"));
  EXPECT_TRUE(facts.canRun("sh"));  // on PATH
  EXPECT_FALSE(facts.canRun("kvrn-no-such-program"));
  EXPECT_FALSE(facts.canRun("C:\\COMMAND.COM"));
  EXPECT_FALSE(facts.canRun(scratch.string()));  // a directory
  EXPECT_FALSE(facts.canRun(script));            // not executable
  ::chmod(script.c_str(), 0755);
  EXPECT_TRUE(facts.canRun(script));
  EXPECT_FALSE(facts.canRun(""));
}

TEST(LinuxSetupFactsTest, CanCreateAFileOnlyWhereTheDoorMayWriteOne) {
  fakes::ScratchDirectory scratch("kvrn-facts");
  const std::string directory = scratch.string();
  std::filesystem::create_directory(directory + "/PENDQ.DAT");
  LinuxSetupFacts facts;
  EXPECT_TRUE(facts.canCreate(directory + "/NEW.DAT"));
  EXPECT_FALSE(facts.canCreate(directory + "/pendq.dat"));  // a directory, found ignoring case
  EXPECT_FALSE(facts.canCreate(directory + "/missing/NEW.DAT"));
  std::filesystem::create_symlink(directory + "/NEW.DAT", directory + "/UNSENT.LOG");
  EXPECT_TRUE(facts.isLink(directory + "/unsent.log"));
  EXPECT_FALSE(facts.isLink(directory + "/pendq.dat"));
  EXPECT_FALSE(facts.isLink(directory + "/missing.dat"));
}

TEST(LinuxSetupFactsTest, NamesIgnoringCaseListsEveryEntryOfThatNameInByteOrder) {
  fakes::ScratchDirectory scratch("kvrn-facts");
  const std::string directory = scratch.string();
  for (const char* name : {"kvrn.cfg", "KVRN.CFG", "Kvrn.Cfg", "KVRN.CFG.BAK"}) {
    std::ofstream(directory + "/" + name) << "x";
  }
  LinuxSetupFacts facts;
  EXPECT_EQ(facts.namesIgnoringCase(directory + "/kvrn.cfg"),
            (std::vector<std::string>{directory + "/KVRN.CFG", directory + "/Kvrn.Cfg",
                                      directory + "/kvrn.cfg"}));
  EXPECT_EQ(facts.namesIgnoringCase(directory + "/MAIN.MNU"), std::vector<std::string>{});
  EXPECT_EQ(facts.namesIgnoringCase(directory + "/missing/KVRN.CFG"), std::vector<std::string>{});
  EXPECT_TRUE(facts.isDirectory(directory));
  EXPECT_FALSE(facts.isDirectory(directory + "/KVRN.CFG"));
  EXPECT_FALSE(facts.isDirectory(directory + "/missing"));
  EXPECT_TRUE(facts.canWriteIn(directory));
  EXPECT_FALSE(facts.canWriteIn(directory + "/missing"));
}

// The shell reads the file without running it; a FIFO of that name is
// never given to it, as it would wait for a writer.
TEST(LinuxSetupFactsTest, ShellSyntaxErrorIsTheShellsFirstComplaint) {
  fakes::ScratchDirectory scratch("kvrn-facts");
  const std::string directory = scratch.string();
  std::ofstream(directory + "/good.sh") << "echo \"$1\" > ran\n";
  std::ofstream(directory + "/bad.sh") << "restore() (\n  echo\n";
  ::mkfifo((directory + "/fifo.sh").c_str(), 0600);
  LinuxSetupFacts facts;
  EXPECT_EQ(facts.shellSyntaxError("/bin/sh", directory + "/good.sh"), "");
  EXPECT_FALSE(std::filesystem::exists(directory + "/ran")) << "read, not run";
  const std::string complaint = facts.shellSyntaxError("/bin/sh", directory + "/bad.sh");
  EXPECT_TRUE(complaint.starts_with(directory + "/bad.sh: ")) << complaint;
  EXPECT_EQ(complaint.find('\n'), std::string::npos) << complaint;
  EXPECT_EQ(facts.shellSyntaxError("/bin/sh", directory + "/fifo.sh"), "");
  EXPECT_EQ(facts.shellSyntaxError("/bin/sh", directory + "/missing.sh"), "");
}

TEST(LinuxSetupFactsTest, CanCreateNothingWherePermissionsSayNo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes where permissions say no";
  fakes::ScratchDirectory scratch("kvrn-facts");
  const std::string directory = scratch.string();
  LinuxSetupFacts facts;
  const std::string locked = directory + "/locked";
  std::filesystem::create_directory(locked);
  std::ofstream(directory + "/READONLY.LOG") << "x";
  ::chmod((directory + "/READONLY.LOG").c_str(), 0444);
  ::chmod(locked.c_str(), 0555);
  EXPECT_FALSE(facts.canCreate(locked + "/NEW.DAT"));
  EXPECT_FALSE(facts.canCreate(directory + "/readonly.log"));
  ::chmod(locked.c_str(), 0755);
}

}  // namespace
}  // namespace door
