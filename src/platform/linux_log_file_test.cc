#include "platform/linux_log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "fakes/scratch_directory.h"

namespace door {
namespace {

namespace fs = std::filesystem;

class LinuxLogFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (directory_.path() / name).string(); }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fakes::ScratchDirectory directory_{"linux_log_file_test"};
};

TEST_F(LinuxLogFileTest, LinesGoAfterWhatTheFileHolds) {
  std::ofstream(path("kvrn.log"), std::ios::binary) << "earlier line\n";
  LinuxLogFile log;
  ASSERT_EQ(log.open(path("kvrn.log")), "");
  EXPECT_EQ(log.appendLine("one"), "");
  EXPECT_EQ(log.appendLine("two"), "");
  EXPECT_EQ(contents(path("kvrn.log")), "earlier line\none\ntwo\n");

  LinuxLogFile created;
  ASSERT_EQ(created.open(path("new.log")), "");
  EXPECT_EQ(created.appendLine("first"), "");
  EXPECT_EQ(contents(path("new.log")), "first\n");
}

// Nodes sharing one log: every line arrives whole, none lost, however the
// writers' turns fall.
TEST_F(LinuxLogFileTest, LinesOfProcessesSharingTheLogNeverMix) {
  constexpr int kWriters = 4;
  constexpr int kLines = 300;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LinuxLogFile log;
      if (!log.open(path("shared.log")).empty()) ::_exit(1);
      const std::string body(200 + writer * 50, static_cast<char>('a' + writer));
      for (int i = 0; i < kLines; ++i) {
        if (!log.appendLine(std::to_string(writer) + " " + body).empty()) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    int status = 0;
    ::wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<int, int> linesOf;
  std::istringstream in(contents(path("shared.log")));
  for (std::string line; std::getline(in, line);) {
    const int writer = line[0] - '0';
    ASSERT_EQ(line, std::to_string(writer) + " " +
                        std::string(200 + writer * 50, static_cast<char>('a' + writer)));
    ++linesOf[writer];
  }
  for (int writer = 0; writer < kWriters; ++writer) EXPECT_EQ(linesOf[writer], kLines);
}

TEST_F(LinuxLogFileTest, WhatCannotBeOpenedOrWrittenIsSaidAndNeverThrown) {
  fs::create_directory(path("adirectory"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {path("no/such/dir.log"), "No such file or directory"},
      {path("adirectory"), "Is a directory"},
      {path("fifo"), "No such device or address"},  // nobody reads it: no wait
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    LinuxLogFile log;
    EXPECT_EQ(log.open(c.path), c.reason) << c.path;
    EXPECT_NE(log.appendLine("lost"), "") << c.path;
  }

  LinuxLogFile full;
  ASSERT_EQ(full.open("/dev/full"), "");
  EXPECT_EQ(full.appendLine("lost"), "No space left on device");
}

// A FIFO whose reader has stopped: a line that does not fit now fails at
// once instead of holding the door, and a line the pipe took only in part
// is finished before the next one, so no two lines run into one.
TEST_F(LinuxLogFileTest, AStalledReaderCostsLinesButNeverWaits) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  LinuxLogFile log;
  ASSERT_EQ(log.open(path("fifo")), "");
  const long capacity = ::fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const auto drain = [reader] {
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    return bytes;
  };

  // Room for one page: a line longer than that goes in part.
  const std::string filler(static_cast<std::size_t>(capacity) - 4096 - 1, 'f');
  EXPECT_EQ(log.appendLine(filler), "");
  const std::string longLine(6000, 'l');
  EXPECT_EQ(log.appendLine(longLine), "");
  EXPECT_EQ(log.appendLine("lost"), "not taking lines now (its reader has stopped)");
  EXPECT_EQ(drain(), filler + "\n" + longLine.substr(0, 4096));
  EXPECT_EQ(log.appendLine("next"), "");
  EXPECT_EQ(drain(), longLine.substr(4096) + "\nnext\n");
  ::close(reader);
}

TEST_F(LinuxLogFileTest, TheStampIsTheLocalDateAndTime) {
  LinuxLogFile log;
  EXPECT_TRUE(std::regex_match(
      log.timeStamp(),
      std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
      << log.timeStamp();
  EXPECT_EQ(log.processId(), static_cast<long>(::getpid()));
}

}  // namespace
}  // namespace door
