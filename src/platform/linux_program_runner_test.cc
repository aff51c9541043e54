#include "platform/linux_program_runner.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "device/screen_model.h"
#include "fakes/door_files.h"
#include "fakes/fake_platform.h"
#include "fakes/process_end.h"
#include "platform/errors.h"

namespace door {
namespace {

namespace fs = std::filesystem;

// The program's words, watching no caller, keeping that many output lines.
ProgramRun runOf(std::vector<std::string> argv, std::size_t linesKept = 0) {
  ProgramRun run;
  run.argv = std::move(argv);
  run.linesKept = linesKept;
  return run;
}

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
    return runner_->runProgram(runOf(argv)).exitStatus;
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

// An ending signal to the process that holds the program (the keeper)
// ends the program's whole process group at once: SIGTERM first, SIGKILL
// for what ignores it. The door, still waiting, gets that end.
TEST_F(LinuxProgramRunnerTest, EndingSignalToTheKeeperEndsTheProgramsProcessGroup) {
  const struct {
    const char* signal;
    const char* prologue;
    int status;
  } cases[] = {
      {"TERM", "", 128 + SIGTERM},
      {"HUP", "", 128 + SIGTERM},
      {"INT", "", 128 + SIGTERM},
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
    const ProgramEnd end = runner_->runProgram(runOf({"/bin/sh", "hang.sh"}));
    EXPECT_EQ(end.exitStatus, c.status);
    EXPECT_EQ(end.endedBy, "SIG" + std::string(c.signal));
    const pid_t job = std::atoi(fileText("job.pid").c_str());
    ASSERT_GT(job, 0);
    EXPECT_TRUE(fakes::processEndsSoon(job)) << "the batch file's job still runs";
  }
}

// A program killed by the signal that ends its keeper, in the same moment
// (as a service's stop sends it to every process), has not finished.
TEST_F(LinuxProgramRunnerTest, ProgramKilledWithItsKeeperHasNotFinished) {
  // The keeper is stopped with its SIGTERM waiting, so that the program's
  // own death comes first for sure.
  writeScript("both.sh",
              "keeper=$PPID\nkill -STOP $keeper\nkill -TERM $keeper\n"
              "(sleep 0.2; kill -CONT $keeper) </dev/null >/dev/null 2>&1 &\nkill -TERM $$\n");
  const ProgramEnd end = runner_->runProgram(runOf({"/bin/sh", "both.sh"}));
  EXPECT_EQ(end.exitStatus, 128 + SIGTERM);
  EXPECT_EQ(end.endedBy, "SIGTERM");
  EXPECT_TRUE(fakes::nothingRunsInSoon(directory_));
}

// The keeper is nobody's child the door knows, in no session or process
// group of the door's, without a controlling terminal, and holds nothing
// the door had open (here a pipe, as a BBS waiting for the door's end
// would hold) but its own pipes to the door and /dev/null.
TEST_F(LinuxProgramRunnerTest, KeeperHoldsNothingOfTheDoors) {
  int bbsPipe[2];
  ASSERT_EQ(::pipe(bbsPipe), 0);
  writeScript("keeper.sh", "cat /proc/$PPID/stat > stat.txt\nls -l /proc/$PPID/fd > fds.txt\n");
  status(Words{"/bin/sh", "keeper.sh"});
  const std::string stat = fileText("stat.txt");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state, parent, group, session, terminal;
  fields >> state >> parent >> group >> session >> terminal;
  EXPECT_NE(parent, std::to_string(::getpid()));
  EXPECT_NE(group, std::to_string(::getpgrp()));
  EXPECT_NE(session, std::to_string(::getsid(0)));
  EXPECT_EQ(terminal, "0");
  EXPECT_NE(stat.find("("), std::string::npos);
  EXPECT_NE(stat.find(" keeper)"), std::string::npos) << stat;

  struct stat bbs {};
  ASSERT_EQ(::fstat(bbsPipe[1], &bbs), 0);
  const std::string bbsTarget = "pipe:[" + std::to_string(bbs.st_ino) + "]";
  std::istringstream lines(fileText("fds.txt"));
  int descriptors = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    ++descriptors;
    const std::string target = line.substr(arrow + 4);
    EXPECT_TRUE(target == "/dev/null" || target.rfind("pipe:", 0) == 0 ||
                target.rfind("anon_inode:", 0) == 0)
        << line;
    EXPECT_NE(target, bbsTarget) << line;
  }
  EXPECT_GT(descriptors, 0) << fileText("fds.txt");
  ::close(bbsPipe[0]);
  ::close(bbsPipe[1]);
}

// What a keeper's endAfterDoor was told, written by the keeper into a file
// (it runs in that process): status, endedBy, startError, the lines.
void reportInto(ProgramRun& run, const std::string& file) {
  run.endAfterDoor = [file](const ProgramEnd& end) {
    std::ofstream out(file + ".part");
    out << end.exitStatus << "|" << end.endedBy << "|" << end.startError;
    for (const std::string& line : end.outputLines) out << "|" << line;
    out.close();
    fs::rename(file + ".part", file);
  };
}

// The file's text once it is there.
std::optional<std::string> awaitFile(const std::string& name) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (fs::exists(name)) return fileText(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// The door is to end while the program runs (an ending signal, SIGHUP, the
// caller gone, or the door on its way out): runProgram returns at once and
// the program goes on. Once the door has gone (here: its runner is
// destroyed, as the door's exit would) the program has the grace to end;
// past it its group is ended. What it came to reaches endAfterDoor, in the
// keeper, and nothing is left running.
TEST_F(LinuxProgramRunnerTest, ProgramGoesOnWhenTheDoorLeaves) {
  ::setenv("KVRN_HANGUP_GRACE", "1", 1);
  ::setenv("DOOR_PID", std::to_string(::getpid()).c_str(), 1);
  ASSERT_EQ(::mkfifo("gate", 0600), 0);
  const struct {
    const char* name;
    const char* script;  // waits at the gate for the test once the door has left
    bool callerGone;
    bool leaveAtOnce;
    const char* reported;
  } cases[] = {
      {"SIGTERM", "kill -TERM $DOOR_PID\nread x < gate\necho done\n", false, false, "0||0|done"},
      {"SIGHUP", "kill -HUP $DOOR_PID\nread x < gate\necho done\n", false, false, "0||0|done"},
      {"caller gone", "read x < gate\necho done\n", true, false, "0||0|done"},
      {"on the way out", "read x < gate\necho done\n", false, true, "0||0|done"},
      {"past the grace after SIGTERM", "kill -TERM $DOOR_PID\nread x < gate\nsleep 100\n", false,
       false, "143|the grace after SIGTERM|0"},
      {"past the grace after a hang-up", "read x < gate\nsleep 100\n", true, false,
       "143|the grace after hang-up|0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startProgram();
    fs::remove("after.txt");
    writeScript("slow.sh", c.script);
    ProgramRun run = runOf({"/bin/sh", "slow.sh"}, 5);
    run.leaveAtOnce = c.leaveAtOnce;
    if (c.callerGone) run.callerGone = [] { return true; };
    reportInto(run, "after.txt");
    const ProgramEnd end = runner_->runProgram(run);
    EXPECT_TRUE(end.goesOn);
    startProgram();  // the door's end
    std::ofstream("gate") << "go\n";
    EXPECT_EQ(awaitFile("after.txt").value_or("none"), c.reported);
    EXPECT_TRUE(fakes::nothingRunsInSoon(directory_));
  }
  ::unsetenv("DOOR_PID");
  ::unsetenv("KVRN_HANGUP_GRACE");
}

// A program nobody waits for (no visit) has its grace from its start, and
// the runner waits for its end: past the grace it is ended, and an ending
// signal to the runner's process ends it at once instead of leaving it.
TEST_F(LinuxProgramRunnerTest, ProgramNobodyWaitsForHasTheGraceFromItsStart) {
  ::setenv("KVRN_HANGUP_GRACE", "1", 1);
  ::setenv("DOOR_PID", std::to_string(::getpid()).c_str(), 1);
  const struct {
    const char* name;
    const char* script;
    const char* endedBy;
    int status;
  } cases[] = {
      {"finished", "sleep 0.2\n", "", 0},
      {"past the grace", "sleep 100\n", "the grace", 128 + SIGTERM},
      {"SIGTERM", "kill -TERM $DOOR_PID\nsleep 100\n", "SIGTERM", 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startProgram();
    writeScript("slow.sh", c.script);
    ProgramRun run = runOf({"/bin/sh", "slow.sh"});
    run.graceAtOnce = true;
    const ProgramEnd end = runner_->runProgram(run);
    EXPECT_FALSE(end.goesOn);
    EXPECT_EQ(end.endedBy, c.endedBy);
    EXPECT_EQ(end.exitStatus, c.status);
  }
  ::unsetenv("DOOR_PID");
  ::unsetenv("KVRN_HANGUP_GRACE");
}

// A program the door leaves before it could start is reported as not
// started, with the error the door would have raised.
TEST_F(LinuxProgramRunnerTest, ProgramThatCannotStartAfterTheDoorLeftIsReported) {
  ProgramRun run = runOf({"./no-such-program"});
  run.leaveAtOnce = true;
  reportInto(run, "after.txt");
  EXPECT_TRUE(runner_->runProgram(run).goesOn);
  startProgram();
  EXPECT_EQ(awaitFile("after.txt").value_or("none"), "0||" + std::to_string(kFileNotFound));
  EXPECT_TRUE(fakes::nothingRunsInSoon(directory_));
}

// The output's first lines come back, cut to their length, the rest
// counted; the console shows it all.
TEST_F(LinuxProgramRunnerTest, OutputLinesComeBackForTheLog) {
  writeScript("talk.sh",
              "echo one\nprintf 'caf\\303\\251\\n'\nprintf '%0300d\\n' 0\necho four\n"
              "printf 'no end'\n");
  const ProgramEnd end = runner_->runProgram(runOf({"/bin/sh", "talk.sh"}, 3));
  EXPECT_EQ(end.outputLines,
            (std::vector<std::string>{"one", "caf\x82", std::string(kOutputLineLength, '0')}));
  EXPECT_EQ(end.linesLeftOut, 2u);
  EXPECT_EQ(screenRow(7), "four");
  runner_->discardOutput();
  EXPECT_EQ(runner_->runProgram(runOf({"/bin/sh", "talk.sh"}, 9)).outputLines.size(), 5u);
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
