#include "platform/linux_command_runner.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/fake_platform.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"
#include "platform/screen_model.h"

namespace door {
namespace {

using fakes::raisedBy;

namespace fs = std::filesystem;

class LinuxCommandRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/linux_command_runner_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(directory_);
    ::unsetenv("COMSPEC");
  }
  void TearDown() override {
    ::unsetenv("COMSPEC");
    fs::current_path(previous_);
    fs::remove_all(directory_);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "every child is reaped";
  }

  static void writeScript(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
    ::chmod(name.c_str(), 0755);
  }
  static std::string fileText(const std::string& name) {
    std::ostringstream text;
    text << std::ifstream(name, std::ios::binary).rdbuf();
    return text.str();
  }
  static int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
  }
  std::string screenRow(int row) {
    std::string text = console_.rowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  fakes::FakeSerialLink serial_;
  ScreenModel console_;
  LinuxCommandRunner runner_{serial_, console_};
  fs::path directory_;
  fs::path previous_;
};

const char kRecordArguments[] = "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt\n";

TEST_F(LinuxCommandRunnerTest, BatchFileGetsTheWordsLiterallyWithoutAShell) {
  writeScript("KVRN3.BAT", kRecordArguments);
  runner_.runCommand("kvrn3.bat $(touch x) `touch y` a|b >c & d; e $HOME *  'q' \"r\"");
  EXPECT_EQ(fileText("args.txt"),
            "[$(touch]\n[x)]\n[`touch]\n[y`]\n[a|b]\n[>c]\n[&]\n[d;]\n[e]\n[$HOME]\n[*]\n"
            "['q']\n[\"r\"]\n");
  for (const char* sideEffect : {"x", "y", "c", "x)"}) EXPECT_FALSE(fs::exists(sideEffect));
  EXPECT_EQ(serial_.lends, 1);
  EXPECT_EQ(serial_.takeBacks, 1);
}

TEST_F(LinuxCommandRunnerTest, ZeroBytesAreDroppedAndTheirWordKeepsItsPlace) {
  writeScript("KVRN3.BAT", kRecordArguments);
  using namespace std::string_literals;
  runner_.runCommand("KVRN3.BAT GAME.ZIP 0 \0\0\0\0\0 X"s);
  EXPECT_EQ(fileText("args.txt"), "[GAME.ZIP]\n[0]\n[]\n[X]\n");
}

TEST_F(LinuxCommandRunnerTest, ComspecRunsBatchFiles) {
  writeScript("interp.sh", "#!/bin/sh\nprintf '[%s]' \"$@\" > comspec.txt\n");
  writeScript("TEST.BAT", "");
  ::setenv("COMSPEC", (directory_ / "interp.sh").c_str(), 1);
  runner_.runCommand("Test.Bat one  two");
  EXPECT_EQ(fileText("comspec.txt"), "[TEST.BAT][one][two]");

  ::setenv("COMSPEC", "", 1);
  writeScript("TEST.BAT", "echo run by sh > sh.txt\n");
  runner_.runCommand("TEST.BAT");
  EXPECT_EQ(fileText("sh.txt"), "run by sh\n");
}

TEST_F(LinuxCommandRunnerTest, OutputGoesToTheLocalConsole) {
  writeScript("SHOW.BAT",
              "printf 'h\\303\\251llo\\nworld\\n'\necho err >&2\n"
              "printf '\\303'; sleep 0.1; printf '\\251nd'\n");
  runner_.runCommand("SHOW.BAT");
  EXPECT_EQ(screenRow(1), "h\x82llo");
  EXPECT_EQ(screenRow(2), "world");
  EXPECT_EQ(screenRow(3), "err");
  EXPECT_EQ(screenRow(4), "\x82nd");
}

TEST_F(LinuxCommandRunnerTest, ProgramsComeFromThePath) {
  runner_.runCommand("echo  hello world");
  EXPECT_EQ(screenRow(1), "hello world");
}

TEST_F(LinuxCommandRunnerTest, DiscardedOutputIsNotShown) {
  runner_.discardOutput();
  runner_.runCommand("echo hello");
  EXPECT_EQ(screenRow(1), "");
}

TEST_F(LinuxCommandRunnerTest, FailingCommandsAreNotNoticed) {
  fs::create_directory("ADIR");
  fs::create_directory("DIR.BAT");
  for (const char* line : {"KVRN3.BAT GAME.ZIP", "DIR.BAT", "no-such-program-here x", "false",
                           "DEL missing.dat", "DEL ADIR", "DEL", "   "}) {
    EXPECT_NO_THROW(runner_.runCommand(line)) << line;
  }
  EXPECT_TRUE(fs::exists("ADIR"));
  EXPECT_EQ(screenRow(1), "");
}

TEST_F(LinuxCommandRunnerTest, DelRemovesTheFileIgnoringCase) {
  std::ofstream("PENDQ.DAT") << "GAME.ZIP\r\n";
  runner_.runCommand("DEL pendq.dat");
  EXPECT_FALSE(fs::exists("PENDQ.DAT"));
  std::ofstream("other") << "x";
  runner_.runCommand("del OTHER");
  EXPECT_FALSE(fs::exists("other"));
}

TEST_F(LinuxCommandRunnerTest, LineOver124CharactersIsIllegalFunctionCall) {
  writeScript("KVRN3.BAT", kRecordArguments);
  const std::string longest = "KVRN3.BAT " + std::string(114, 'a');
  ASSERT_EQ(longest.size(), 124u);
  runner_.runCommand(longest);
  EXPECT_EQ(fileText("args.txt"), "[" + std::string(114, 'a') + "]\n");
  EXPECT_EQ(raisedBy([&] { runner_.runCommand(longest + "a"); }).code, kIllegalFunctionCall);
  EXPECT_EQ(serial_.lends, 1);
}

// The read end of the output pipe shares the inode of the child's standard
// error: the child must hold that pipe once only.
TEST_F(LinuxCommandRunnerTest, NoDescriptorLeaksIntoTheChildOrStaysOpen) {
  writeScript("FDS.BAT", "exec ls -l /proc/self/fd > fds.txt\n");
  const int before = openDescriptors();
  runner_.runCommand("FDS.BAT");
  EXPECT_EQ(openDescriptors(), before);

  std::vector<std::string> targets;
  std::string standardError;
  std::istringstream lines(fileText("fds.txt"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    targets.push_back(line.substr(arrow + 4));
    if (line.substr(0, arrow).ends_with(" 2")) standardError = targets.back();
  }
  ASSERT_EQ(standardError.rfind("pipe:", 0), 0u) << fileText("fds.txt");
  EXPECT_EQ(std::count(targets.begin(), targets.end(), standardError), 1) << fileText("fds.txt");
}

TEST_F(LinuxCommandRunnerTest, BackgroundJobHoldingTheOutputDoesNotKeepTheDoorWaiting) {
  writeScript("BG.BAT", "sleep 60 &\necho $! > bg.pid\n");
  runner_.runCommand("BG.BAT");
  const pid_t job = std::atoi(fileText("bg.pid").c_str());
  ASSERT_GT(job, 0);
  EXPECT_EQ(::kill(job, 0), 0) << "the job still runs";
  ::kill(job, SIGKILL);
}

}  // namespace
}  // namespace door
