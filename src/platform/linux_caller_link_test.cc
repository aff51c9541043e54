#include "platform/linux_caller_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "device/cp437.h"
#include "fakes/pseudo_terminal.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"
#include "platform/file_descriptor.h"
#include "platform/linux_program_env.h"
#include "platform/monotonic_millis.h"

namespace door {
namespace {

using fakes::PseudoTerminal;
using fakes::raisedBy;

class LinuxCallerLinkTest : public ::testing::Test {
 protected:
  LineSettings line(std::optional<std::uint32_t> rate = 2400) { return {pty_.slavePath(), rate}; }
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
  // descriptor the link offers and tell the link what the wait showed.
  std::string readFromLink(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      if (link_.hasInput()) {
        got += link_.readByte();
        continue;
      }
      if (!waitOnLink()) break;
    }
    return got;
  }
  bool waitOnLink() {
    link_.beforeWait();
    pollfd entry{link_.pollDescriptor(), POLLIN, 0};
    const bool shown = entry.fd >= 0 && ::poll(&entry, 1, 1000) > 0;
    link_.afterWait(shown);
    return shown;
  }

  PseudoTerminal pty_;
  LinuxCallerLink link_;
};

TEST_F(LinuxCallerLinkTest, OpensRawAndCloseLeavesTheFarEndConnected) {
  link_.open(line(19200));
  const termios open = deviceSettings();
  EXPECT_EQ(open.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CREAD | CLOCAL | HUPCL),
            tcflag_t{CS8 | CREAD | CLOCAL});
  EXPECT_EQ(open.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(open.c_oflag & OPOST, 0u);

  link_.writeLine("bye");
  link_.close();
  EXPECT_EQ(pty_.receive(4), "bye\r");
  EXPECT_TRUE(link_.carrierPresent(pty_.slavePath()));
  link_.open(line());
  link_.write("again");
  link_.flush();
  EXPECT_EQ(pty_.receive(5), "again");
}

// A pseudo-terminal has no speed: whatever the drop file's rate, none is
// set and none refused.
TEST_F(LinuxCallerLinkTest, APseudoTerminalKeepsItsSpeedWhateverTheRate) {
  setDeviceSettings([](termios& s) { ::cfsetospeed(&s, B9600); });
  const std::optional<std::uint32_t> rates[] = {19200, 115200, 14400, 3840, 0, std::nullopt};
  for (const auto& rate : rates) {
    EXPECT_EQ(raisedBy([&] { link_.open(line(rate)); }).code, 0) << rate.value_or(1);
    const termios open = deviceSettings();
    EXPECT_EQ(::cfgetospeed(&open), B9600) << rate.value_or(1);
    link_.close();
  }
}

TEST_F(LinuxCallerLinkTest, CloseGivesTheSettingsBackWithHupclCleared) {
  setDeviceSettings([](termios& s) {
    s.c_cflag |= HUPCL;
    s.c_lflag |= ICANON | ECHO;
    ::cfsetospeed(&s, B9600);
  });
  link_.open(line(1200));
  link_.close();
  const termios after = deviceSettings();
  EXPECT_EQ(after.c_cflag & HUPCL, 0u);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
  EXPECT_EQ(::cfgetospeed(&after), B9600);

  setDeviceSettings([](termios& s) { s.c_cflag |= HUPCL; });
  EXPECT_TRUE(link_.carrierPresent(pty_.slavePath()));
  EXPECT_EQ(deviceSettings().c_cflag & HUPCL, 0u);
}

TEST_F(LinuxCallerLinkTest, EveryByteValuePassesUnchangedBothWays) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  link_.open(line());

  pty_.send(all);
  EXPECT_EQ(readFromLink(all.size()), all);

  link_.write(all);
  link_.flush();
  EXPECT_EQ(pty_.receive(all.size()), all);
}

TEST_F(LinuxCallerLinkTest, LargeOutputLeavesInOrderWhileTheFarEndReads) {
  std::string text;
  for (int i = 0; text.size() < 20 * LinuxCallerLink::kOutputCapacity; ++i) {
    text += std::to_string(i) + ' ';
  }
  link_.open(line());
  std::string received;
  std::thread reader([&] { received = pty_.receive(text.size()); });
  link_.write(text);
  link_.close();
  reader.join();
  EXPECT_EQ(received, text);
}

// A caller whose connection stalls fills the line; SIGTERM must still end
// the door instead of leaving it blocked in the write.
TEST_F(LinuxCallerLinkTest, ATerminationSignalGivesUpAWriteTheLineWillNotTake) {
  char name[] = "KVRN1";
  char* argv[] = {name};
  LinuxProgramEnv program(1, argv);
  LinuxCallerLink link({}, &program, program.wakeDescriptor());
  link.open(line());
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(::getpid(), SIGTERM);
  });
  const std::string moreThanTheLineHolds(1 << 20, 'x');
  EXPECT_EQ(raisedBy([&] {
              link.write(moreThanTheLineHolds);
              link.flush();
            }).code,
            kDeviceIoError);
  signaller.join();
}

// A caller's UTF-8 terminal gets every code page 437 character as its
// glyph, the same as the operator's console shows; ASCII, control codes
// and colour sequences go as they are. Without UTF-8 every byte goes as
// it is.
TEST_F(LinuxCallerLinkTest, AUtf8LineSendsTheGlyphsOfTheCodePage) {
  const struct {
    bool utf8;
    std::string sent;
    std::string received;
  } cases[] = {
      {true, std::string("\0\a\x1b[33;40mabc\r\n\x7f", 15),
       std::string("\0\a\x1b[33;40mabc\r\n\x7f", 15)},
      {true, "\xC9\xCD\xBB\xBA\xC8\xBC\xB3\xC4",
       "\u2554\u2550\u2557\u2551\u255A\u255D\u2502\u2500"},
      {true, "\xB0\xB1\xB2\xDB\xDF\xDC", "\u2591\u2592\u2593\u2588\u2580\u2584"},
      {true, "\x80\x82\x9A\xE1\xE3\xFF", "\u00C7\u00E9\u00DC\u00DF\u03C0\u00A0"},
      {false, "\xC9\xCD\xBB \x82", "\xC9\xCD\xBB \x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    link_.open({pty_.slavePath(), 2400, c.utf8});
    link_.write(c.sent);
    link_.flush();
    EXPECT_EQ(pty_.receive(c.received.size()), c.received);
  }

  std::string page;
  for (int i = 0; i < 256; ++i) page += static_cast<char>(i);
  link_.open({pty_.slavePath(), 2400, true});
  link_.write(page);
  link_.flush();
  const std::string glyphs = page.substr(0, 128) + utf8FromCp437(page.substr(128));
  EXPECT_EQ(pty_.receive(glyphs.size()), glyphs);
}

// What a UTF-8 terminal sends comes back in code page 437. Characters the
// code page lacks, glyphs that would act as control codes and malformed
// bytes are dropped; a character split between reads is whole. Without
// UTF-8 every byte comes as it is.
TEST_F(LinuxCallerLinkTest, AUtf8LineReadsTheCallersCharactersInTheCodePage) {
  const struct {
    const char* name;
    bool utf8;
    std::vector<std::string> reads;  // what each read of the link finds
    std::string taken;
  } cases[] = {
      {"ASCII and control codes", true, {"A\r\b\x7f\x1b"}, "A\r\b\x7f\x1b"},
      {"in the code page", true, {"\u00C7\u2591\u00E9\u00DF\u03C0"}, "\x80\xB0\x82\xE1\xE3"},
      {"not in the code page", true, {"a\u20ACb\U0001F600c"}, "abc"},
      {"glyphs of 13, 127 and 1", true, {"\u266A\u2302\u263A"}, ""},
      {"malformed", true, {"\xC1\x81\x80\xED\xA0\x80\xF4\x90\x80\x80\xC3Z"}, "Z"},
      {"split in two reads", true, {"x\xC3", "\x9F"}, "x\xE1"},
      {"split in three reads", true, {"\xE2", "\x96", "\x91"}, "\xB0"},
      {"cut off", true, {"\xE2\x96", "A"}, "A"},
      {"code page bytes", false, {"\xC3\xA9\x82", "\x80"}, "\xC3\xA9\x82\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link_.open({pty_.slavePath(), 2400, c.utf8});
    std::string taken;
    for (const std::string& part : c.reads) {
      pty_.send(part);
      pollfd entry{pty_.slave(), POLLIN, 0};
      ASSERT_EQ(::poll(&entry, 1, 1000), 1);
      link_.afterWait(true);
      while (link_.hasInput()) taken += link_.readByte();
    }
    pty_.send(".");
    taken += readFromLink(c.taken.size() + 1 - taken.size());
    EXPECT_EQ(taken, c.taken + ".");
  }
}

// A caller whose terminal stops reading fills the line. Past the write
// deadline the door gives up what the line has not taken and goes on, and
// later writes and the close never wait; the caller got the bytes the
// line took, in order.
TEST_F(LinuxCallerLinkTest, AStalledWriteIsGivenUpAtTheDeadline) {
  std::string text;
  for (int i = 0; text.size() < (1 << 20); ++i) text += std::to_string(i) + ' ';
  const std::string later(1 << 16, '#');
  link_.open(line());
  link_.setWriteDeadline(monotonicMillis() + 300);
  EXPECT_EQ(raisedBy([&] {
              link_.write(text);
              link_.flush();
            }).code,
            0);
  link_.write(later);
  link_.flush();
  link_.write(later);
  link_.close();

  std::string received;
  for (std::string part; !(part = pty_.receive(4096)).empty();) received += part;
  const std::size_t firstPart = std::min(received.find('#'), received.size());
  EXPECT_GT(firstPart, 0u);
  EXPECT_LT(firstPart, text.size());
  EXPECT_EQ(received.substr(0, firstPart), text.substr(0, firstPart));
}

// The deadline is a time on the link's own clock: before it, a write the
// line does not take yet waits for the caller to catch up, and all of it
// arrives.
TEST_F(LinuxCallerLinkTest, AWriteWaitsUntilTheDeadlineOnTheLinksClock) {
  const auto anHourBehind = [] { return monotonicMillis() - 3'600'000; };
  LinuxCallerLink link({}, nullptr, -1, anHourBehind);
  link.open(line());
  link.setWriteDeadline(anHourBehind() + 60'000);
  const std::string text(1 << 20, 'x');
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    received = pty_.receive(text.size());
  });
  link.write(text);
  link.flush();
  reader.join();
  EXPECT_EQ(received.size(), text.size());
}

// The open line is looked at now and then, not at every question: a
// hang-up shows at the next look.
TEST_F(LinuxCallerLinkTest, CarrierGoesWhenTheFarEndHangsUp) {
  std::int64_t now = 1000;
  LinuxCallerLink link({}, nullptr, -1, [&] { return now; });
  EXPECT_TRUE(link.carrierPresent(pty_.slavePath()));
  link.open(line());
  EXPECT_TRUE(link.carrierPresent(pty_.slavePath()));
  const std::int64_t looked = now;
  pty_.closeMaster();
  now += LinuxCallerLink::kCarrierLookMillis - 1;
  EXPECT_TRUE(link.carrierPresent(pty_.slavePath())) << "looked at before its time";
  EXPECT_TRUE(link.carrierPresent(pty_.slavePath(), now)) << "vouched for until the next look";
  now += 1;
  EXPECT_FALSE(link.carrierPresent(pty_.slavePath(), now));
  EXPECT_FALSE(link.carrierPresent(pty_.slavePath(), looked)) << "no longer vouched for";
  link.close();
  EXPECT_FALSE(link.carrierPresent(pty_.slavePath()));
  EXPECT_FALSE(link.carrierPresent(pty_.slavePath(), looked)) << "a closed port is always asked";
}

// Between looks, a read or write that meets the hang-up ends the carrier
// at once.
TEST_F(LinuxCallerLinkTest, CarrierGoesWithTheFirstReadOrWriteAfterAHangUp) {
  const std::function<void(LinuxCallerLink&)> meetings[] = {
      [](LinuxCallerLink& link) { link.hasInput(); },
      [](LinuxCallerLink& link) {
        link.write("lost");
        EXPECT_EQ(raisedBy([&] { link.flush(); }).code, kDeviceIoError);
      },
  };
  for (const auto& meet : meetings) {
    PseudoTerminal pty;
    LinuxCallerLink link;
    link.open({pty.slavePath(), 2400});
    ASSERT_TRUE(link.carrierPresent(pty.slavePath()));
    pty.closeMaster();
    meet(link);
    // Asked at the moment of the look, when the look still held.
    EXPECT_FALSE(link.carrierPresent(pty.slavePath(), std::numeric_limits<std::int64_t>::min()))
        << "the link no longer vouches for the carrier";
    EXPECT_FALSE(link.carrierPresent(pty.slavePath()));
  }
}

TEST_F(LinuxCallerLinkTest, CarrierOfPortsWithoutADevice) {
  EXPECT_FALSE(link_.carrierPresent("COM0"));
  EXPECT_FALSE(link_.carrierPresent("/nonexistent/tty"));
  EXPECT_FALSE(link_.carrierPresent("/dev/null"));
}

TEST_F(LinuxCallerLinkTest, ReadAfterHangUpIsDeviceError) {
  link_.open(line());
  pty_.send("x");
  EXPECT_EQ(readFromLink(1), "x");
  pty_.closeMaster();
  ASSERT_TRUE(waitOnLink()) << "a hang-up wakes the door";
  ASSERT_TRUE(link_.hasInput());
  EXPECT_EQ(raisedBy([&] { link_.readByte(); }).code, kDeviceIoError);
  EXPECT_EQ(link_.pollDescriptor(), -1) << "a dead line is not waited on";
}

TEST_F(LinuxCallerLinkTest, WriteAfterHangUpIsDeviceError) {
  link_.open(line());
  pty_.closeMaster();
  link_.write("lost");
  EXPECT_EQ(raisedBy([&] { link_.flush(); }).code, kDeviceIoError);
  link_.write("lost");
  EXPECT_NO_THROW(link_.close());
}

TEST_F(LinuxCallerLinkTest, OpenFailures) {
  // Where no device answers, a rate no port takes is the fault named.
  const struct {
    LineSettings settings;
    int code;
  } cases[] = {
      {{"/nonexistent/tty", 2400}, kDeviceUnavailable},
      {{"/nonexistent/tty", std::nullopt}, kDeviceUnavailable},
      {{"/nonexistent/tty", 14400}, kBadFileName},
      {{"/nonexistent/tty", 0}, kBadFileName},
      {{"COM0", 2400}, kDeviceUnavailable},
      {{"/dev/null", 2400}, kDeviceUnavailable},
  };
  for (const auto& c : cases) {
    const std::string name =
        c.settings.portName + " at " + std::to_string(c.settings.bitsPerSecond.value_or(1));
    EXPECT_EQ(raisedBy([&] { link_.open(c.settings); }).code, c.code) << name;
    EXPECT_EQ(link_.pollDescriptor(), -1) << name;
  }
}

TEST_F(LinuxCallerLinkTest, ComPortOpensTheDeviceTheEnvironmentNames) {
  ::setenv("KVRN_COM4", pty_.slavePath().c_str(), 1);
  EXPECT_TRUE(link_.carrierPresent("COM4"));
  link_.open({"COM4", 2400});
  link_.write("hi");
  link_.flush();
  EXPECT_EQ(pty_.receive(2), "hi");
  ::unsetenv("KVRN_COM4");
}

TEST_F(LinuxCallerLinkTest, AClosedLinkIgnoresEverything) {
  link_.write("nothing");
  EXPECT_NO_THROW(link_.flush());
  EXPECT_NO_THROW(link_.lend());
  EXPECT_NO_THROW(link_.takeBack());
  EXPECT_NO_THROW(link_.close());
  EXPECT_FALSE(link_.hasInput());
  EXPECT_EQ(link_.pollDescriptor(), -1);
}

// A wait that does not read the line (the goodbye pause) must block even
// while the caller's bytes wait, or it would spin.
TEST_F(LinuxCallerLinkTest, InputIsWatchedOnlyWhileTheDoorLooksForIt) {
  link_.open(line());
  link_.beforeWait();
  EXPECT_EQ(link_.pollDescriptor(), -1);
  EXPECT_FALSE(link_.hasInput());
  link_.beforeWait();
  EXPECT_GE(link_.pollDescriptor(), 0);

  pty_.send("ab");
  EXPECT_EQ(readFromLink(1), "a");
  link_.beforeWait();
  EXPECT_TRUE(link_.hasBufferedInput());
  link_.beforeWait();
  EXPECT_FALSE(link_.hasBufferedInput());
  EXPECT_EQ(link_.pollDescriptor(), -1);
  EXPECT_TRUE(link_.hasInput());
  EXPECT_EQ(link_.readByte(), 'b');
}

TEST_F(LinuxCallerLinkTest, TakeBackRestoresTheSettingsALentLineHad) {
  link_.open(line());
  const termios lent = deviceSettings();
  link_.write("before");
  link_.lend();
  EXPECT_EQ(pty_.receive(6), "before") << "lend drains the output";
  setDeviceSettings([](termios& s) {
    s.c_lflag |= ICANON | ECHO;
    ::cfsetospeed(&s, B300);
  });
  link_.takeBack();
  const termios after = deviceSettings();
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&lent));
}

// The door's own terminal is known by its device, whatever name the port
// gives it; opening the link there tells the platform so.
TEST_F(LinuxCallerLinkTest, KnowsTheDoorsOwnTerminal) {
  PseudoTerminal other;
  FileDescriptor own(::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  int opensOnOwn = 0;
  LinuxCallerLink link({{own.get()}, [&] { ++opensOnOwn; }});
  EXPECT_TRUE(link.isDoorsOwnTerminal(pty_.slavePath()));
  EXPECT_TRUE(link.isDoorsOwnTerminal("/proc/self/fd/" + std::to_string(own.get())));
  EXPECT_FALSE(link.isDoorsOwnTerminal(other.slavePath()));
  EXPECT_FALSE(link.isDoorsOwnTerminal("COM0"));
  EXPECT_FALSE(link.isDoorsOwnTerminal("/nonexistent/tty"));

  link.open({other.slavePath(), 2400});
  EXPECT_EQ(opensOnOwn, 0);
  link.open({pty_.slavePath(), std::nullopt});
  EXPECT_EQ(opensOnOwn, 1);
  EXPECT_TRUE(link.isDoorsOwnTerminal(pty_.slavePath()));
}

}  // namespace
}  // namespace door
