#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "e2e/private_mounts.h"
#include "e2e/visit.h"
#include "fakes/scratch_directory.h"

namespace door::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Far more than the door takes to end on a signal, far less than the
// patience of a test: a door held by a log never ends by itself.
constexpr Millis kPromptEnd{3000};

std::string drained(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  return bytes;
}

// SIGTERM ends the visit at once, status 0, whatever the logs are doing.
void endsPromptlyOnSigterm(ScriptedVisit& visit) {
  const Clock::time_point sent = Clock::now();
  ASSERT_EQ(::kill(visit.door().pid(), SIGTERM), 0);
  const std::optional<int> status = visit.door().waitForExit(kPromptEnd);
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
  EXPECT_EQ(*status, 0);
  EXPECT_LT(Clock::now() - sent, kPromptEnd);
  EXPECT_TRUE(visit.door().terminalGivenBack());
}

// A --log FIFO whose reader has stopped with the pipe full: the visit goes
// on without the lines, SIGTERM ends it, and once the reader takes bytes
// again the next line says how many it missed.
TEST(StalledLogE2ETest, AFullFifoAsVisitLogNeverHoldsTheDoor) {
  fakes::ScratchDirectory logs("kvrn-fifo");
  const std::string fifo = (logs.path() / "visits.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ::close(filler);

  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.arguments = {"--log", fifo};
  ScriptedVisit visit("KVRN2", files, setup);
  EXPECT_FALSE(drained(reader).empty());
  endsPromptlyOnSigterm(visit);
  const std::string after = drained(reader);
  ::close(reader);
  EXPECT_NE(after.find(": visit log: 1 line before this one not written (not taking lines now"),
            std::string::npos)
      << after;
  EXPECT_TRUE(after.ends_with(": end signal SIGTERM\n")) << after;
}

// A system log receiver that has stopped reading, its queue full, is told
// of a visit log that cannot be opened: the visit goes on without the
// message, and SIGTERM ends it.
TEST(StalledLogE2ETest, AStalledSystemLogNeverHoldsTheDoor) {
  PrivateMounts mounts;
  const int receiver = mounts.systemLogSocket();
  if (mounts.failure()) GTEST_SKIP() << *mounts.failure();
  ASSERT_GE(receiver, 0);
  const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, "/dev/log", sizeof address.sun_path - 1);
  ASSERT_EQ(::connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  while (::send(sender, "filler", 6, MSG_DONTWAIT) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  ::close(sender);

  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.arguments = {"--log", "no/such/directory/visits.log"};
  ScriptedVisit visit("KVRN2", files, setup);
  endsPromptlyOnSigterm(visit);
}

// The operator's terminal freezes (an ssh session gone quiet) while the
// caller pages a long list: the door stays in a write to it until SIGTERM
// comes, and then ends at once all the same.
TEST(StalledLogE2ETest, AFrozenOperatorsTerminalNeverHoldsTheDoor) {
  VisitFiles files;
  for (int i = 0; i < 4000; ++i)
    files.fileList += "FILE" + std::to_string(i) + std::string(64, '.') + "\r\n";
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.environment["TERM"] = "dumb";  // every line goes to the terminal as it is
  ScriptedVisit visit("KVRN2", files, setup);
  visit.door().stopReadingConsole();
  visit.door().send("2\r" + std::string(400, '\r'));
  // Held: what the caller gets stops growing.
  std::size_t before = 0;
  for (int look = 0; look < 200; ++look) {
    std::this_thread::sleep_for(Millis(200));
    const std::size_t now = visit.door().callerBytes().size();
    if (now == before && now > 0) break;
    before = now;
  }
  ASSERT_FALSE(visit.door().waitForExit(Millis(0)).has_value());
  endsPromptlyOnSigterm(visit);
}

}  // namespace
}  // namespace door::e2e
