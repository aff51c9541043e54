#include "platform/linux_program_runner.h"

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
#include <optional>
#include <sstream>

#include "device/screen_model.h"
#include "fakes/door_files.h"
#include "fakes/fake_platform.h"
#include "fakes/process_end.h"
#include "platform/errors.h"

namespace door {
namespace {

namespace fs = std::filesystem;

class LinuxProgramRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "linux_program_runner_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(directory_);
    startProgram();
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(directory_);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "every child is reaped";
  }

  static void writeScript(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
    ::chmod(name.c_str(), 0755);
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

  // The program's signal handling as the door has it (so a child can ask
  // this test to end), fresh, and a runner on it.
  void startProgram() {
    runner_.reset();
    program_.reset();
    program_.emplace(0, nullptr);
    runner_.emplace(console_, *program_);
  }

  // Runs the program as the door's command interpreter does, watching no
  // caller; its exit status.
  int status(const std::vector<std::string>& argv) {
    return runner_->runProgram({argv, {}, 0}).exitStatus;
  }

  fakes::FakeConsole console_;
  std::optional<LinuxProgramEnv> program_;
  std::optional<LinuxProgramRunner> runner_;
  fs::path directory_;
  fs::path previous_;
};

using fakes::fileText;
using Words = std::vector<std::string>;

const char kRecordArguments[] = "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt\n";

TEST_F(LinuxProgramRunnerTest, WordsArriveExactlyAsGiven) {
  writeScript("record.sh", kRecordArguments);
  EXPECT_EQ(status(Words{"/bin/sh", "record.sh", "$(touch x)", "`touch y`", "a|b", ">c", "", "*",
                         "d;e", "$HOME"}),
            0);
  EXPECT_EQ(fileText("args.txt"),
            "[$(touch x)]\n[`touch y`]\n[a|b]\n[>c]\n[]\n[*]\n[d;e]\n[$HOME]\n");
  for (const char* sideEffect : {"x", "y", "c"}) EXPECT_FALSE(fs::exists(sideEffect));
}

TEST_F(LinuxProgramRunnerTest, ReturnsTheExitStatus) {
  const struct {
    Words argv;
    int status;
  } cases[] = {
      {{"true"}, 0},
      {{"/bin/sh", "-c", "exit 3"}, 3},
      {{"/bin/sh", "-c", "kill -KILL $$"}, 128 + SIGKILL},
  };
  for (const auto& c : cases) EXPECT_EQ(status(c.argv), c.status) << c.argv.back();
}

TEST_F(LinuxProgramRunnerTest, ProgramThatCannotStartIsAnError) {
  writeScript("plain.txt", "echo never\n");
  ::chmod("plain.txt", 0644);
  const struct {
    Words argv;
    int code;
  } cases[] = {
      {{"no-such-program-here", "x"}, kFileNotFound},
      {{"./no-such-file"}, kFileNotFound},
      {{"./plain.txt"}, kPermissionDenied},
  };
  for (const auto& c : cases) {
    try {
      status(c.argv);
      ADD_FAILURE() << c.argv[0] << " started";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), c.code) << c.argv[0];
      EXPECT_EQ(error.file(), c.argv[0]);
    }
  }
  EXPECT_EQ(screenRow(1), "");
}

TEST_F(LinuxProgramRunnerTest, OutputGoesToTheLocalConsole) {
  writeScript("show.sh",
              "printf 'h\\303\\251llo\\nworld\\n'\necho err >&2\n"
              "printf '\\303'; sleep 0.1; printf '\\251nd'\n");
  status(Words{"/bin/sh", "show.sh"});
  EXPECT_EQ(screenRow(1), "h\x82llo");
  EXPECT_EQ(screenRow(2), "world");
  EXPECT_EQ(screenRow(3), "err");
  EXPECT_EQ(screenRow(4), "\x82nd");
}

TEST_F(LinuxProgramRunnerTest, ProgramsComeFromThePath) {
  status(Words{"echo", "hello", "world"});
  EXPECT_EQ(screenRow(1), "hello world");
}

TEST_F(LinuxProgramRunnerTest, DiscardedOutputIsNotShown) {
  runner_->discardOutput();
  status(Words{"echo", "hello"});
  EXPECT_EQ(screenRow(1), "");
}

// The read end of the output pipe shares the inode of the child's standard
// error: the child must hold that pipe once only.
TEST_F(LinuxProgramRunnerTest, NoDescriptorLeaksIntoTheChildOrStaysOpen) {
  writeScript("fds.sh", "exec ls -l /proc/self/fd > fds.txt\n");
  const int before = openDescriptors();
  status(Words{"/bin/sh", "fds.sh"});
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

// The program leads a session and process group of its own with no
// controlling terminal, and reads /dev/null.
TEST_F(LinuxProgramRunnerTest, ProgramRunsInASessionOfItsOwn) {
  writeScript("where.sh",
              "echo $$ > pid.txt\ncat /proc/$$/stat > stat.txt\n"
              "readlink /proc/$$/fd/0 > input.txt\n"
              "if (: > /dev/tty) 2>/dev/null; then echo opened; else echo refused; fi > tty.txt\n");
  status(Words{"/bin/sh", "where.sh"});
  const std::string pid = fileText("pid.txt").substr(0, fileText("pid.txt").find('\n'));
  const std::string stat = fileText("stat.txt");
  // After the name: state, parent, process group, session, terminal.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state, parent, group, session, terminal;
  fields >> state >> parent >> group >> session >> terminal;
  EXPECT_EQ(group, pid);
  EXPECT_EQ(session, pid);
  EXPECT_EQ(terminal, "0");
  EXPECT_EQ(fileText("tty.txt"), "refused\n");
  EXPECT_EQ(fileText("input.txt"), "/dev/null\n");
}

TEST_F(LinuxProgramRunnerTest, BackgroundJobHoldingTheOutputDoesNotKeepTheDoorWaiting) {
  writeScript("bg.sh", "sleep 60 &\necho $! > bg.pid\n");
  status(Words{"/bin/sh", "bg.sh"});
  const pid_t job = std::atoi(fileText("bg.pid").c_str());
  ASSERT_GT(job, 0);
  EXPECT_EQ(::kill(job, 0), 0) << "the job still runs";
  ::kill(job, SIGKILL);
}

// Any ending signal to the door but a hang-up, while a program runs, ends
// the program's whole process group at once: SIGTERM first, SIGKILL for
// what ignores it.
TEST_F(LinuxProgramRunnerTest, EndingSignalEndsTheProgramsProcessGroup) {
  const struct {
    const char* signal;
    const char* prologue;
    int status;
  } cases[] = {
      {"TERM", "", 128 + SIGTERM},
      {"INT", "", 128 + SIGTERM},
      {"QUIT", "", 128 + SIGTERM},
      {"ALRM", "", 128 + SIGTERM},
      {"USR1", "", 128 + SIGTERM},
      {"USR2", "", 128 + SIGTERM},
      {"TERM", "trap '' TERM\n", 128 + SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " " + c.prologue);
    startProgram();
    writeScript("hang.sh", std::string(c.prologue) +
                               "sleep 100 & echo $! > job.pid\n"
                               "kill -" +
                               c.signal + " $PPID\nwait\n");
    const ProgramEnd end = runner_->runProgram({{"/bin/sh", "hang.sh"}, {}, 0});
    EXPECT_EQ(end.exitStatus, c.status);
    EXPECT_EQ(end.endedBy, "SIG" + std::string(c.signal));
    const pid_t job = std::atoi(fileText("job.pid").c_str());
    ASSERT_GT(job, 0);
    EXPECT_TRUE(fakes::processEndsSoon(job)) << "the batch file's job still runs";
  }
}

// A hang-up (SIGHUP, or the caller gone) lets the program finish within
// the grace; past it the group is ended as for SIGTERM. A SIGTERM during
// the grace ends it at once.
TEST_F(LinuxProgramRunnerTest, HangUpGivesTheProgramItsGrace) {
  ::setenv("KVRN_HANGUP_GRACE", "1", 1);
  const struct {
    const char* name;
    const char* script;
    bool callerGone;
    const char* endedBy;
    int status;
  } cases[] = {
      {"SIGHUP, finished", "kill -HUP $PPID\nsleep 0.3\necho done > done.txt\n", false, "", 0},
      {"caller gone, finished", "sleep 0.3\necho done > done.txt\n", true, "", 0},
      {"SIGHUP, grace over", "kill -HUP $PPID\nsleep 100\n", false, "hang-up", 128 + SIGTERM},
      {"caller gone, grace over", "sleep 100\n", true, "hang-up", 128 + SIGTERM},
      {"SIGTERM in the grace", "kill -HUP $PPID\nsleep 0.2\nkill -TERM $PPID\nsleep 100\n", false,
       "SIGTERM", 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startProgram();
    fs::remove("done.txt");
    writeScript("slow.sh", c.script);
    ProgramRun run{{"/bin/sh", "slow.sh"}, {}, 0};
    if (c.callerGone) run.callerGone = [] { return true; };
    const ProgramEnd end = runner_->runProgram(run);
    EXPECT_EQ(end.endedBy, c.endedBy);
    EXPECT_EQ(end.exitStatus, c.status);
    if (c.status == 0) {
      EXPECT_EQ(fileText("done.txt"), "done\n");
    }
  }
  ::unsetenv("KVRN_HANGUP_GRACE");
}

// The output's first lines come back, cut to their length, the rest
// counted; the console shows it all.
TEST_F(LinuxProgramRunnerTest, OutputLinesComeBackForTheLog) {
  writeScript("talk.sh",
              "echo one\nprintf 'caf\\303\\251\\n'\nprintf '%0300d\\n' 0\necho four\n"
              "printf 'no end'\n");
  const ProgramEnd end = runner_->runProgram({{"/bin/sh", "talk.sh"}, {}, 3});
  EXPECT_EQ(end.outputLines,
            (std::vector<std::string>{"one", "caf\x82", std::string(kOutputLineLength, '0')}));
  EXPECT_EQ(end.linesLeftOut, 2u);
  EXPECT_EQ(screenRow(7), "four");
  runner_->discardOutput();
  EXPECT_EQ(runner_->runProgram({{"/bin/sh", "talk.sh"}, {}, 9}).outputLines.size(), 5u);
}

// The grace is the group's: a job that tidies up on SIGTERM may finish it
// after the program itself has ended.
TEST_F(LinuxProgramRunnerTest, JobStillTidyingUpGetsTheGrace) {
  writeScript("tidy.sh",
              "trap 'sleep 0.3; echo tidied > tidied.txt; exit 0' TERM\n"
              "echo started > started.txt\nwhile :; do sleep 0.05; done\n");
  writeScript("hang.sh",
              "sh tidy.sh &\nwhile [ ! -s started.txt ]; do sleep 0.05; done\n"
              "kill -TERM $PPID\nwait\n");
  EXPECT_EQ(status(Words{"/bin/sh", "hang.sh"}), 128 + SIGTERM);
  EXPECT_EQ(fileText("tidied.txt"), "tidied\n");
}

}  // namespace
}  // namespace door
