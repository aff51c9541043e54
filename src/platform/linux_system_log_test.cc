/*
 * Runs LinuxSystemLog against a real Unix datagram socket in a scratch directory. Messages pass
 * through the kernel's queue, and the test chooses when to drain it, so it can play a prompt, a
 * stalled or an absent receiver. The tests then compare the datagrams that arrived, including the
 * note that counts dropped messages.
 */
#include "platform/linux_system_log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "fakes/scratch_directory.h"

namespace door {
namespace {

// A receiver in place of /dev/log: a datagram socket the test reads, or
// leaves unread as a stalled system log does.
class Receiver {
 public:
  explicit Receiver(const std::string& path) : path_(path) {
    // Non-blocking, so that messages() ends when the queue is empty instead of waiting for another
    // datagram.
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is never copied over, so the path stays
    // NUL-terminated. A longer path would be cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Receiver() { ::close(fd_); }
  bool bound() const { return bound_; }

  std::vector<std::string> messages() {
    std::vector<std::string> got;
    char buffer[8192];
    // Each recv takes one whole datagram, so the entries in the list are the messages as sent.
    // Reading also frees room in the queue.
    for (ssize_t size; (size = ::recv(fd_, buffer, sizeof buffer, 0)) >= 0;)
      got.emplace_back(buffer, static_cast<std::size_t>(size));
    return got;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

class LinuxSystemLogTest : public ::testing::Test {
 protected:
  std::string socketPath() const { return (directory_.path() / "log").string(); }
  std::string ident() const { return "KVRN2[" + std::to_string(::getpid()) + "]: "; }

  fakes::ScratchDirectory directory_{"linux_system_log_test"};
};

TEST_F(LinuxSystemLogTest, EachMessageIsOneDatagramAsSyslogWritesIt) {
  Receiver receiver(socketPath());
  ASSERT_TRUE(receiver.bound());
  LinuxSystemLog log("KVRN2", socketPath());
  log.report(SystemLog::Priority::error, "start-up failed: 100% gone");
  log.report(SystemLog::Priority::warning, "request kept");
  const std::vector<std::string> messages = receiver.messages();
  ASSERT_EQ(messages.size(), 2u);
  // The day is padded with a space, as in "Jan  3", and the seconds may reach 60 for a leap
  // second.
  const std::string stamp = "[A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] ";
  // LOG_USER is 8 and LOG_ERR is 3, so an error starts with <11>. A warning is level 4 and gives
  // <12>.
  EXPECT_TRUE(std::regex_match(messages[0], std::regex("<11>" + stamp + "KVRN2\\[[0-9]+\\]: .*")))
      << messages[0];
  EXPECT_TRUE(messages[0].ends_with(ident() + "start-up failed: 100% gone")) << messages[0];
  EXPECT_TRUE(messages[1].starts_with("<12>")) << messages[1];
  EXPECT_TRUE(messages[1].ends_with(ident() + "request kept")) << messages[1];
}

// A receiver that has stopped reading: the messages it has no room for are
// dropped at once, and the first one that goes again says how many.
TEST_F(LinuxSystemLogTest, AStalledReceiverCostsMessagesButNeverWaits) {
  Receiver receiver(socketPath());
  ASSERT_TRUE(receiver.bound());
  LinuxSystemLog log("KVRN2", socketPath());
  std::size_t sent = 0;
  // More than any receive queue holds; each would wait for ever in syslog(3).
  for (; sent < 2000; ++sent) log.report(SystemLog::Priority::warning, "filler");
  const std::vector<std::string> taken = receiver.messages();
  ASSERT_LT(taken.size(), sent);
  // Once one message is dropped, each later report tries the note first and, when that fails too,
  // adds only its own message to the count. If 11 of 2000 were taken, the note must say 1989.
  const std::size_t dropped = sent - taken.size();

  log.report(SystemLog::Priority::error, "after");
  const std::vector<std::string> after = receiver.messages();
  // The drained queue has room again, so the one report sends two datagrams, first the note and
  // then its own message.
  ASSERT_EQ(after.size(), 2u);
  EXPECT_TRUE(after[0].ends_with(ident() + std::to_string(dropped) +
                                 " messages before this one not taken by the system log "
                                 "(not reading)"))
      << after[0];
  EXPECT_TRUE(after[1].ends_with(ident() + "after")) << after[1];
}

TEST_F(LinuxSystemLogTest, NoReceiverIsNoFailure) {
  LinuxSystemLog log("KVRN2", socketPath());
  // With no socket at the path the connect fails, and the message is counted as dropped without
  // any error reaching the caller.
  log.report(SystemLog::Priority::error, "nobody hears this");
  Receiver receiver(socketPath());
  ASSERT_TRUE(receiver.bound());
  // The log has no open socket, so this report connects anew and finds the receiver bound since.
  // The count of one gives the singular "message".
  log.report(SystemLog::Priority::error, "heard");
  const std::vector<std::string> messages = receiver.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(
      messages[0].ends_with("1 message before this one not taken by the system log "
                            "(not reading)"))
      << messages[0];
  EXPECT_TRUE(messages[1].ends_with(ident() + "heard")) << messages[1];
}

}  // namespace
}  // namespace door
