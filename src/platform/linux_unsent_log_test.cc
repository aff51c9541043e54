#include "platform/linux_unsent_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/scratch_directory.h"
#include "platform/errors.h"

namespace door {
namespace {

namespace fs = std::filesystem;

class LinuxUnsentLogTest : public ::testing::Test {
 protected:
  std::string directory() const { return directory_.string(); }
  fs::path file(const std::string& name = kUnsentLogName) const { return directory_.path() / name; }
  std::string contents(const std::string& name = kUnsentLogName) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void write(const std::string& bytes, const std::string& name = kUnsentLogName) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }

  fakes::ScratchDirectory directory_{"linux_unsent_log_test"};
};

// Lines go in with CR LF and come out without; a request taken out leaves
// the others as they were, in a file with the old one's mode, nothing
// beside it.
TEST_F(LinuxUnsentLogTest, RequestsAreAppendedReadAndTakenOut) {
  LinuxUnsentLog log(directory());
  EXPECT_TRUE(log.requests().empty());
  EXPECT_FALSE(log.takeOutRequest("GAME.ZIP 2 2400"));
  log.appendRequest("GAME.ZIP 2 2400 VOL7");
  log.appendRequest("DOC.TXT 2 2400");
  EXPECT_EQ(contents(), "GAME.ZIP 2 2400 VOL7\r\nDOC.TXT 2 2400\r\n");
  ASSERT_EQ(::chmod(file().c_str(), 0664), 0);

  // An editor's LF and a blank line read as the door's own lines.
  write(contents() + "\nGAME.ZIP 2 2400 VOL7\nOLD.ZIP 1 300");
  EXPECT_EQ(log.requests(), (std::vector<std::string>{"GAME.ZIP 2 2400 VOL7", "DOC.TXT 2 2400",
                                                      "GAME.ZIP 2 2400 VOL7", "OLD.ZIP 1 300"}));
  EXPECT_TRUE(log.takeOutRequest("GAME.ZIP 2 2400 VOL7"));
  EXPECT_FALSE(log.takeOutRequest("GAME.ZIP 2 2400"));
  EXPECT_EQ(contents(), "DOC.TXT 2 2400\r\nGAME.ZIP 2 2400 VOL7\r\nOLD.ZIP 1 300\r\n");
  struct stat status;
  ASSERT_EQ(::stat(file().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0664u);
  for (const char* request : {"DOC.TXT 2 2400", "GAME.ZIP 2 2400 VOL7", "OLD.ZIP 1 300"})
    EXPECT_TRUE(log.takeOutRequest(request)) << request;
  EXPECT_EQ(contents(), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_.path()), fs::directory_iterator()), 1);
}

TEST_F(LinuxUnsentLogTest, TheFileIsFoundInAnyCase) {
  write("OLD.ZIP 1 300\r\n", "unsent.log");
  LinuxUnsentLog log(directory());
  log.appendRequest("GAME.ZIP 2 2400");
  EXPECT_TRUE(log.takeOutRequest("OLD.ZIP 1 300"));
  EXPECT_EQ(contents("unsent.log"), "GAME.ZIP 2 2400\r\n");
  EXPECT_FALSE(fs::exists(file()));
}

// A link in UNSENT.LOG's place is a file that cannot be written: what it
// leads to is never touched, by an append or a rewrite.
TEST_F(LinuxUnsentLogTest, ASymbolicLinkIsNeverWrittenThrough) {
  write("precious\r\n", "elsewhere");
  fs::create_symlink(file("elsewhere"), file());
  LinuxUnsentLog log(directory());
  const auto codeOf = [](const auto& action) {
    try {
      action();
    } catch (const RuntimeError& error) {
      return error.code();
    }
    return 0;
  };
  EXPECT_EQ(codeOf([&] { log.appendRequest("GAME.ZIP 2 2400"); }), kPathFileAccessError);
  EXPECT_EQ(codeOf([&] { log.takeOutRequest("precious"); }), kPathFileAccessError);
  EXPECT_EQ(codeOf([&] { log.requests(); }), kPathFileAccessError);
  EXPECT_EQ(contents("elsewhere"), "precious\r\n");
  EXPECT_TRUE(fs::is_symlink(file()));
}

// A lock held for longer than a write or a rename takes (a stopped
// process) fails the append after a moment instead of holding the door.
TEST_F(LinuxUnsentLogTest, ALockHeldTooLongFailsTheAppend) {
  write("");
  const int holder = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  LinuxUnsentLog log(directory());
  try {
    log.appendRequest("GAME.ZIP 2 2400");
    ADD_FAILURE() << "appended under another's lock";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), kPathFileAccessError);
  }
  ::close(holder);
  log.appendRequest("GAME.ZIP 2 2400");
  EXPECT_EQ(contents(), "GAME.ZIP 2 2400\r\n");
}

// Visits appending while a rewrite takes the old requests out one by one:
// every appended line is there at the end, every old one gone.
TEST_F(LinuxUnsentLogTest, AppendsDuringRewritesAreNeverLost) {
  constexpr int kOld = 150;
  constexpr int kWriters = 3;
  constexpr int kAppends = 100;
  std::string old;
  for (int i = 0; i < kOld; ++i) old += "OLD" + std::to_string(i) + " 2 2400\r\n";
  write(old);
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LinuxUnsentLog log(directory());
      try {
        for (int i = 0; i < kAppends; ++i)
          log.appendRequest("NEW" + std::to_string(writer) + "-" + std::to_string(i) + " 2 2400");
      } catch (const RuntimeError& error) {
        ::_exit(error.code());
      }
      ::_exit(0);
    }
    writers.push_back(child);
  }
  LinuxUnsentLog rewriter(directory());
  for (int i = 0; i < kOld; ++i)
    EXPECT_TRUE(rewriter.takeOutRequest("OLD" + std::to_string(i) + " 2 2400")) << i;
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "error " << WEXITSTATUS(status);
  }
  std::vector<std::string> left = rewriter.requests();
  std::sort(left.begin(), left.end());
  std::vector<std::string> appended;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kAppends; ++i)
      appended.push_back("NEW" + std::to_string(writer) + "-" + std::to_string(i) + " 2 2400");
  }
  std::sort(appended.begin(), appended.end());
  EXPECT_EQ(left, appended);
}

TEST_F(LinuxUnsentLogTest, OneResendAtATimeInADirectory) {
  auto first = std::make_unique<LinuxUnsentLog>(directory());
  LinuxUnsentLog second(directory());
  EXPECT_TRUE(first->claimForResend());
  EXPECT_FALSE(second.claimForResend());
  first.reset();
  EXPECT_TRUE(second.claimForResend());
}

}  // namespace
}  // namespace door
