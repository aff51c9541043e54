// --resend run as cron or a systemd timer would: no terminal, in a door
// directory, with its own output on standard output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/visit.h"
#include "fakes/scratch_directory.h"
#include "fakes/text_lines.h"

namespace door::e2e {
namespace {

namespace fs = std::filesystem;

// A --resend started in the directory, standard input /dev/null and both
// output streams on a pipe.
class ResendProcess {
 public:
  explicit ResendProcess(const fs::path& directory) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    const std::string program = programPath("KVRN2");
    pid_ = ::fork();
    if (pid_ == 0) {
      const int none = ::open("/dev/null", O_RDONLY);
      if (none < 0 || ::dup2(none, 0) < 0 || ::dup2(output[1], 1) < 0 || ::dup2(output[1], 2) < 0 ||
          ::chdir(directory.c_str()) != 0) {
        ::_exit(127);
      }
      ::setsid();
      ::execl(program.c_str(), program.c_str(), "--resend", "--log", "visits.log", nullptr);
      ::_exit(127);
    }
    ::close(output[1]);
    output_ = output[0];
  }
  ~ResendProcess() {
    if (pid_ > 0 && !waited_) finish();
  }

  // Waits for its end: the exit status and what it printed.
  std::pair<int, std::string> finish() {
    std::string printed;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output_, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      printed.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), printed};
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool waited_ = false;
};

std::pair<int, std::string> resend(const fs::path& directory) {
  return ResendProcess(directory).finish();
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Each word the batch file got, as it got it, one line a run; status 75
// for BUSY.ZIP.
constexpr const char* kTellingBatch =
    "for word in \"$@\"; do printf '[%s]' \"$word\"; done >> DONE.TXT; echo >> DONE.TXT\n"
    "echo \"restoring $1\"\n"
    "[ \"$1\" = BUSY.ZIP ] && exit 75\n"
    "exit 0\n";

// Three kept requests, one of which the batch file asks to have again
// later: it alone stays, and is tried again the next time; once taken,
// nothing is left. Each word reaches the batch file as the caller typed it,
// nothing a shell would expand.
TEST(ResendE2ETest, ThreeKeptRequestsOneAnsweringTryAgainLaterThenAgain) {
  fakes::ScratchDirectory directory("kvrn-resend");
  write(directory.path() / "KVRN3.BAT", kTellingBatch);
  write(directory.path() / "KVRN.CFG", "");
  write(directory.path() / "UNSENT.LOG",
        "K[V]RN.CFG 2 2400 VOL[1]\r\nBUSY.ZIP 2 2400 V2\r\n* 0 19200 A?\r\n");

  auto [status, printed] = resend(directory.path());
  EXPECT_EQ(status, 1) << printed;
  EXPECT_EQ(
      fakes::linesOf(printed),
      (std::vector<std::string>{"K[V]RN.CFG 2 2400 VOL[1]: exit 0",
                                "BUSY.ZIP 2 2400 V2: exit 75 (try again later) kept in UNSENT.LOG",
                                "* 0 19200 A?: exit 0"}));
  EXPECT_EQ(contents(directory.path() / "DONE.TXT"),
            "[K[V]RN.CFG][2][2400][VOL[1]]\n[BUSY.ZIP][2][2400][V2]\n[*][0][19200][A?]\n");
  EXPECT_EQ(contents(directory.path() / "UNSENT.LOG"), "BUSY.ZIP 2 2400 V2\r\n");

  std::tie(status, printed) = resend(directory.path());
  EXPECT_EQ(status, 1) << printed;
  EXPECT_EQ(
      fakes::linesOf(printed),
      std::vector<std::string>{"BUSY.ZIP 2 2400 V2: exit 75 (try again later) kept in UNSENT.LOG"});
  EXPECT_EQ(contents(directory.path() / "UNSENT.LOG"), "BUSY.ZIP 2 2400 V2\r\n");

  write(directory.path() / "KVRN3.BAT", "exit 0\n");
  std::tie(status, printed) = resend(directory.path());
  EXPECT_EQ(status, 0) << printed;
  EXPECT_EQ(contents(directory.path() / "UNSENT.LOG"), "");
  std::tie(status, printed) = resend(directory.path());
  EXPECT_EQ(status, 0) << printed;
  EXPECT_EQ(printed, "UNSENT.LOG holds no request\n");

  const std::vector<std::string> logged = fakes::linesOf(contents(directory.path() / "visits.log"));
  ASSERT_EQ(logged.size(), 9u);
  EXPECT_TRUE(
      logged[2].ends_with(": resend \"BUSY.ZIP 2 2400 V2\" exit 75 (try again later) "
                          "kept in UNSENT.LOG"))
      << logged[2];
  EXPECT_TRUE(logged[3].ends_with(": batch output \"restoring BUSY.ZIP\"")) << logged[3];
}

// A --resend at work, a second one started meanwhile and a visit whose
// request is kept while the first runs: the second one says so and does
// nothing, every request is run once, and the visit's stays for the next
// time.
TEST(ResendE2ETest, TwoResendsAndAVisitAtOnceRunNothingTwiceAndLoseNothing) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.files["KVRN3.BAT"] =
      "echo \"$1\" >> DONE.TXT\nsleep 0.5\n[ \"$1\" = LATER.ZIP ] && exit 75\nexit 0\n";
  ScriptedVisit visit("KVRN2", files, setup);
  const fs::path directory = visit.door().directory();
  std::string unsent;
  for (int i = 1; i <= 4; ++i) unsent += "R" + std::to_string(i) + ".ZIP 2 2400\r\n";
  write(directory / "UNSENT.LOG", unsent);

  ResendProcess first(directory);
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!fs::exists(directory / "DONE.TXT") && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(Millis(20));
  visit.request("LATER.ZIP", "V");
  const auto [secondStatus, secondPrinted] = resend(directory);
  EXPECT_EQ(secondStatus, 75);
  EXPECT_EQ(secondPrinted, "Another --resend is running in this directory; nothing done\n");
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();

  const auto [status, printed] = first.finish();
  EXPECT_EQ(status, 1) << printed;
  EXPECT_EQ(fakes::linesOf(printed),
            (std::vector<std::string>{"R1.ZIP 2 2400: exit 0", "R2.ZIP 2 2400: exit 0",
                                      "R3.ZIP 2 2400: exit 0", "R4.ZIP 2 2400: exit 0"}));
  std::vector<std::string> done = fakes::linesOf(contents(directory / "DONE.TXT"));
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<std::string>{"LATER.ZIP", "R1.ZIP", "R2.ZIP", "R3.ZIP", "R4.ZIP"}));
  EXPECT_EQ(contents(directory / "UNSENT.LOG"), "LATER.ZIP 2 2400 V\r\n");
}

}  // namespace
}  // namespace door::e2e
