#include "platform/linux_serial_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "fakes/pseudo_terminal.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"
#include "platform/file_descriptor.h"
#include "platform/linux_program_env.h"

namespace door {
namespace {

using fakes::PseudoTerminal;
using fakes::raisedBy;

const std::string kSettings = ",N,8,1,CS,DS,CD";

class LinuxSerialLinkTest : public ::testing::Test {
 protected:
  std::string description(const std::string& rate = "2400") {
    return pty_.slavePath() + ":" + rate + kSettings;
  }
  // The device's settings as another opener of it sees them.
  termios deviceSettings() {
    FileDescriptor fd(::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios settings{};
    EXPECT_EQ(::tcgetattr(fd.get(), &settings), 0);
    return settings;
  }
  void setDeviceSettings(const std::function<void(termios&)>& change) {
    FileDescriptor fd(::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios settings{};
    ASSERT_EQ(::tcgetattr(fd.get(), &settings), 0);
    change(settings);
    ASSERT_EQ(::tcsetattr(fd.get(), TCSANOW, &settings), 0);
  }
  // Reads as the door does: ask, and when nothing is there, wait on the
  // descriptor the link offers.
  std::string readFromLink(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      if (link_.serialInputReady()) {
        got += link_.serialReadChar();
        continue;
      }
      link_.beforeWait();
      pollfd entry{link_.pollDescriptor(), POLLIN, 0};
      if (entry.fd < 0 || ::poll(&entry, 1, 1000) <= 0) break;
    }
    return got;
  }

  PseudoTerminal pty_;
  LinuxSerialLink link_;
};

TEST_F(LinuxSerialLinkTest, OpensRawAtTheRateAndCloseLeavesTheFarEndConnected) {
  link_.serialOpen(description(" 19200"));
  const termios open = deviceSettings();
  EXPECT_EQ(::cfgetospeed(&open), B19200);
  EXPECT_EQ(open.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CREAD | CLOCAL | HUPCL),
            tcflag_t{CS8 | CREAD | CLOCAL});
  EXPECT_EQ(open.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(open.c_oflag & OPOST, 0u);

  link_.serialWriteLine("bye");
  link_.serialClose();
  EXPECT_EQ(pty_.receive(4), "bye\r");
  EXPECT_TRUE(link_.carrierPresent(pty_.slavePath()));
  link_.serialOpen(description());
  link_.serialWrite("again");
  link_.flush();
  EXPECT_EQ(pty_.receive(5), "again");
}

TEST_F(LinuxSerialLinkTest, CloseGivesTheSettingsBackWithHupclCleared) {
  setDeviceSettings([](termios& s) {
    s.c_cflag |= HUPCL;
    s.c_lflag |= ICANON | ECHO;
    ::cfsetospeed(&s, B9600);
  });
  link_.serialOpen(description("1200"));
  link_.serialClose();
  const termios after = deviceSettings();
  EXPECT_EQ(after.c_cflag & HUPCL, 0u);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
  EXPECT_EQ(::cfgetospeed(&after), B9600);

  setDeviceSettings([](termios& s) { s.c_cflag |= HUPCL; });
  EXPECT_TRUE(link_.carrierPresent(pty_.slavePath()));
  EXPECT_EQ(deviceSettings().c_cflag & HUPCL, 0u);
}

TEST_F(LinuxSerialLinkTest, EveryByteValuePassesUnchangedBothWays) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  link_.serialOpen(description());

  pty_.send(all);
  EXPECT_EQ(readFromLink(all.size()), all);

  link_.serialWrite(all);
  link_.flush();
  EXPECT_EQ(pty_.receive(all.size()), all);
}

TEST_F(LinuxSerialLinkTest, LargeOutputLeavesInOrderWhileTheFarEndReads) {
  std::string text;
  for (int i = 0; text.size() < 20 * LinuxSerialLink::kOutputCapacity; ++i) {
    text += std::to_string(i) + ' ';
  }
  link_.serialOpen(description());
  std::string received;
  std::thread reader([&] { received = pty_.receive(text.size()); });
  link_.serialWrite(text);
  link_.serialClose();
  reader.join();
  EXPECT_EQ(received, text);
}

// A caller whose connection stalls fills the line; SIGTERM must still end
// the door instead of leaving it blocked in the write.
TEST_F(LinuxSerialLinkTest, ATerminationSignalGivesUpAWriteTheLineWillNotTake) {
  char name[] = "KVRN1";
  char* argv[] = {name};
  LinuxProgramEnv program(1, argv);
  LinuxSerialLink link({}, &program);
  link.serialOpen(description());
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(::getpid(), SIGTERM);
  });
  const std::string moreThanTheLineHolds(1 << 20, 'x');
  EXPECT_EQ(raisedBy([&] {
              link.serialWrite(moreThanTheLineHolds);
              link.flush();
            }).code,
            kDeviceIoError);
  signaller.join();
}

// The open line is looked at now and then, not at every question: a
// hang-up shows within a while.
bool carrierGoneSoon(LinuxSerialLink& link, const std::string& port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (link.carrierPresent(port)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(LinuxSerialLinkTest, CarrierGoesWhenTheFarEndHangsUp) {
  EXPECT_TRUE(link_.carrierPresent(pty_.slavePath()));
  link_.serialOpen(description());
  EXPECT_TRUE(link_.carrierPresent(pty_.slavePath()));
  pty_.closeMaster();
  EXPECT_TRUE(carrierGoneSoon(link_, pty_.slavePath()));
  link_.serialClose();
  EXPECT_FALSE(link_.carrierPresent(pty_.slavePath()));
}

// Between looks, a read or write that meets the hang-up ends the carrier
// at once.
TEST_F(LinuxSerialLinkTest, CarrierGoesWithTheFirstReadOrWriteAfterAHangUp) {
  const std::function<void(LinuxSerialLink&)> meetings[] = {
      [](LinuxSerialLink& link) { link.serialInputReady(); },
      [](LinuxSerialLink& link) {
        link.serialWrite("lost");
        EXPECT_EQ(raisedBy([&] { link.flush(); }).code, kDeviceIoError);
      },
  };
  for (const auto& meet : meetings) {
    PseudoTerminal pty;
    LinuxSerialLink link;
    link.serialOpen(pty.slavePath() + ":2400" + kSettings);
    ASSERT_TRUE(link.carrierPresent(pty.slavePath()));
    pty.closeMaster();
    meet(link);
    EXPECT_FALSE(link.carrierPresent(pty.slavePath()));
  }
}

TEST_F(LinuxSerialLinkTest, CarrierOfPortsWithoutADevice) {
  EXPECT_FALSE(link_.carrierPresent("COM0"));
  EXPECT_FALSE(link_.carrierPresent("/nonexistent/tty"));
  EXPECT_FALSE(link_.carrierPresent("/dev/null"));
}

TEST_F(LinuxSerialLinkTest, ReadAfterHangUpIsDeviceError) {
  link_.serialOpen(description());
  pty_.send("x");
  EXPECT_EQ(readFromLink(1), "x");
  pty_.closeMaster();
  link_.beforeWait();
  pollfd entry{link_.pollDescriptor(), POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 1000), 1) << "a hang-up wakes the door";
  ASSERT_TRUE(link_.serialInputReady());
  EXPECT_EQ(raisedBy([&] { link_.serialReadChar(); }).code, kDeviceIoError);
  EXPECT_EQ(link_.pollDescriptor(), -1) << "a dead line is not waited on";
}

TEST_F(LinuxSerialLinkTest, WriteAfterHangUpIsDeviceError) {
  link_.serialOpen(description());
  pty_.closeMaster();
  link_.serialWrite("lost");
  EXPECT_EQ(raisedBy([&] { link_.flush(); }).code, kDeviceIoError);
  link_.serialWrite("lost");
  EXPECT_NO_THROW(link_.serialClose());
}

TEST_F(LinuxSerialLinkTest, OpenFailures) {
  const struct {
    std::string description;
    int code;
  } cases[] = {
      {description("14400"), kBadFileName},
      {description("24X0"), kBadFileName},
      {"/nonexistent/tty:2400" + kSettings, kDeviceUnavailable},
      {"COM0:2400" + kSettings, kDeviceUnavailable},
      {"/dev/null:2400" + kSettings, kDeviceUnavailable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(raisedBy([&] { link_.serialOpen(c.description); }).code, c.code) << c.description;
    EXPECT_EQ(link_.pollDescriptor(), -1) << c.description;
  }
}

TEST_F(LinuxSerialLinkTest, ComPortOpensTheDeviceTheEnvironmentNames) {
  ::setenv("KVRN_COM4", pty_.slavePath().c_str(), 1);
  EXPECT_TRUE(link_.carrierPresent("COM4"));
  link_.serialOpen("COM4:2400" + kSettings);
  link_.serialWrite("hi");
  link_.flush();
  EXPECT_EQ(pty_.receive(2), "hi");
  ::unsetenv("KVRN_COM4");
}

TEST_F(LinuxSerialLinkTest, AClosedLinkIgnoresEverything) {
  link_.serialWrite("nothing");
  EXPECT_NO_THROW(link_.flush());
  EXPECT_NO_THROW(link_.lend());
  EXPECT_NO_THROW(link_.takeBack());
  EXPECT_NO_THROW(link_.serialClose());
  EXPECT_FALSE(link_.serialInputReady());
  EXPECT_EQ(link_.pollDescriptor(), -1);
}

// A wait that does not read the line (the goodbye pause) must block even
// while the caller's bytes wait, or it would spin.
TEST_F(LinuxSerialLinkTest, InputIsWatchedOnlyWhileTheDoorLooksForIt) {
  link_.serialOpen(description());
  link_.beforeWait();
  EXPECT_EQ(link_.pollDescriptor(), -1);
  EXPECT_FALSE(link_.serialInputReady());
  link_.beforeWait();
  EXPECT_GE(link_.pollDescriptor(), 0);

  pty_.send("ab");
  EXPECT_EQ(readFromLink(1), "a");
  link_.beforeWait();
  EXPECT_TRUE(link_.hasBufferedInput());
  link_.beforeWait();
  EXPECT_FALSE(link_.hasBufferedInput());
  EXPECT_EQ(link_.pollDescriptor(), -1);
  EXPECT_TRUE(link_.serialInputReady());
  EXPECT_EQ(link_.serialReadChar(), 'b');
}

TEST_F(LinuxSerialLinkTest, TakeBackRestoresTheSettingsALentLineHad) {
  link_.serialOpen(description());
  link_.serialWrite("before");
  link_.lend();
  EXPECT_EQ(pty_.receive(6), "before") << "lend drains the output";
  setDeviceSettings([](termios& s) {
    s.c_lflag |= ICANON | ECHO;
    ::cfsetospeed(&s, B300);
  });
  link_.takeBack();
  const termios after = deviceSettings();
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(::cfgetospeed(&after), B2400);
}

TEST_F(LinuxSerialLinkTest, OnOpenGetsTheDescriptor) {
  int seen = -1;
  LinuxSerialLink link([&](int fd) { seen = fd; });
  link.serialOpen(description());
  EXPECT_GE(seen, 0);
  EXPECT_TRUE(::isatty(seen));
}

}  // namespace
}  // namespace door
