#include "platform/linux_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "fakes/pseudo_terminal.h"
#include "platform/file_descriptor.h"

namespace door {
namespace {

using fakes::PseudoTerminal;

std::string readAll(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, n);
  return got;
}

TEST(LinuxConsoleTest, PlainLinesWhenNotATerminal) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  FileDescriptor reader(ends[0]);
  {
    FileDescriptor writer(ends[1]);
    LinuxConsole console(writer.get(), "xterm");
    console.printLine("Welcome \xb0\xb1\xb2");
    console.setColours(12, 0);
    console.print("\x1b[2JChoice? 3");
    console.print("\x1d \x1d");
    console.print("4");
    console.printLine("");
    console.moveToRow(25);
    console.print("JOE CALLER");
    console.padTo(28);
    console.print("Vorbeck");
    console.padTo(40);
    console.printLine("10:00:00");
    console.present();
    console.print("Bye");
  }
  EXPECT_EQ(readAll(reader.get()),
            "Welcome ░▒▓\n"
            "←[2JChoice? 4\n"
            "JOE CALLER                 Vorbeck     10:00:00\n"
            "Bye\n");
}

TEST(LinuxConsoleTest, MutedPlainConsoleWritesNothing) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  FileDescriptor reader(ends[0]);
  {
    FileDescriptor writer(ends[1]);
    LinuxConsole console(writer.get(), "xterm");
    console.mute();
    console.printLine("for the caller only");
    console.print("open");
  }
  EXPECT_EQ(readAll(reader.get()), "");
}

// Written after the door's last bytes; no door draws it.
constexpr std::string_view kEndMark = "\x01end of drawing\x02";

// The door's side of a pseudo-terminal, with everything the door draws
// collected from the far end as it comes (a full screen is more than the
// terminal buffers).
class LinuxConsoleOnTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pty_.setWindowSize(25, 80);
    termios settings{};
    ASSERT_EQ(::tcgetattr(pty_.slave(), &settings), 0);
    // Settings an operator's shell might have, so that raw mode changes them.
    settings.c_lflag |= ICANON | ECHO | ISIG;
    settings.c_oflag |= OPOST | ONLCR;
    settings.c_iflag |= ICRNL | IXON;
    ASSERT_EQ(::tcsetattr(pty_.slave(), TCSANOW, &settings), 0);
    ASSERT_EQ(::tcgetattr(pty_.slave(), &found_), 0);
    collector_ = std::thread([this] { collect(); });
  }

  void TearDown() override { stopCollecting(); }

  // Reads until the end mark that stopCollecting writes after everything
  // the door wrote: bytes written to a pseudo-terminal reach its far end a
  // moment later, never before the bytes written ahead of them.
  void collect() {
    char buffer[4096];
    while (true) {
      pollfd entry{pty_.master(), POLLIN, 0};
      if (::poll(&entry, 1, 10000) <= 0) {
        ADD_FAILURE() << "the end mark never came";
        return;
      }
      const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      drawn_.append(buffer, n);
      if (drawn_.ends_with(kEndMark)) {
        drawn_.resize(drawn_.size() - kEndMark.size());
        return;
      }
    }
  }

  void stopCollecting() {
    if (!collector_.joinable()) return;
    EXPECT_EQ(::write(pty_.slave(), kEndMark.data(), kEndMark.size()),
              static_cast<ssize_t>(kEndMark.size()));
    collector_.join();
  }

  std::string drawn() {
    stopCollecting();
    std::lock_guard lock(mutex_);
    return drawn_;
  }

  void expectSettingsAsFound() {
    const termios now = pty_.settings();
    EXPECT_EQ(now.c_iflag, found_.c_iflag);
    EXPECT_EQ(now.c_oflag, found_.c_oflag);
    EXPECT_EQ(now.c_cflag, found_.c_cflag);
    EXPECT_EQ(now.c_lflag, found_.c_lflag);
    EXPECT_EQ(0, std::memcmp(now.c_cc, found_.c_cc, sizeof now.c_cc));
    EXPECT_EQ(::cfgetospeed(&now), ::cfgetospeed(&found_));
  }

  PseudoTerminal pty_;
  termios found_{};
  std::thread collector_;
  std::mutex mutex_;
  std::string drawn_;
};

TEST_F(LinuxConsoleOnTerminalTest, RawWhileOpenAndGivenBackExactly) {
  {
    LinuxConsole console(pty_.slave(), "xterm");
    const termios raw = pty_.settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    console.moveToRow(1);
    console.printLine("hello \x1b[31m\xdb");
    console.present();
  }
  expectSettingsAsFound();
  const std::string bytes = drawn();
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(bytes.find("hello ←[31m█"), std::string::npos);
  // The cursor ends below the screen, colours reset, cursor shown.
  EXPECT_TRUE(bytes.ends_with("\x1b[0m\x1b[25;1H\r\n\x1b[?25h")) << bytes.substr(bytes.size() - 40);
}

TEST_F(LinuxConsoleOnTerminalTest, DrawsOnlyWhenPresentedAndOnlyChanges) {
  LinuxConsole console(pty_.slave(), "xterm");
  console.moveToRow(1);
  console.print("abc");
  console.present();
  console.present();
  console.print("d");
  console.present();
  const std::string bytes = drawn();
  EXPECT_EQ(bytes.find("\x1b[2J"), bytes.rfind("\x1b[2J"));
  EXPECT_TRUE(bytes.ends_with("\x1b[1;4H\x1b[0;37;40md")) << bytes.substr(bytes.size() - 40);
}

// Long output is drawn as it goes, once every few milliseconds rather than
// line by line; what came last waits for the next draw.
TEST_F(LinuxConsoleOnTerminalTest, OutputThatKeepsComingIsDrawnEveryFewMilliseconds) {
  std::int64_t now = 1000;
  LinuxConsole console(pty_.slave(), "xterm", [&] { return now; });
  console.moveToRow(1);
  console.print("a");
  now += LinuxConsole::kDrawWhileBusyMillis - 1;
  console.print("b");
  now += 1;
  console.print("c");
  now += LinuxConsole::kDrawWhileBusyMillis - 1;
  console.print("d");
  const std::string bytes = drawn();
  EXPECT_NE(bytes.find("abc"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('d'), std::string::npos) << bytes;
}

// Until the status line places the cursor, the door writes lines where the
// terminal's cursor is, so a report made at start-up is still on the
// terminal after the door has ended; the screen then takes over and shows
// those lines too.
TEST_F(LinuxConsoleOnTerminalTest, StartUpLinesStayWhereTheyAreWritten) {
  {
    LinuxConsole console(pty_.slave(), "xterm");
    console.printLine("Error 53: File not found (KVRN.CFG)");
    console.present();
  }
  expectSettingsAsFound();
  EXPECT_EQ(drawn(), "Error 53: File not found (KVRN.CFG)\r\n");
}

TEST_F(LinuxConsoleOnTerminalTest, StatusLineStartsTheScreen) {
  {
    LinuxConsole console(pty_.slave(), "xterm");
    console.printLine(" Local Mode");
    console.moveToRow(25);
    console.print("JOE CALLER");
    console.present();
  }
  const std::string bytes = drawn();
  EXPECT_EQ(bytes.rfind(" Local Mode\r\n\x1b[0m\x1b[2J", 0), 0u) << bytes.substr(0, 40);
  EXPECT_NE(bytes.find("\x1b[1;1H\x1b[0;37;40m Local Mode"), std::string::npos);
  EXPECT_NE(bytes.find("JOE CALLER"), std::string::npos);
}

// A terminal whose type the door does not know, or none, gets the plain
// lines a pipe gets, with the line ends a raw terminal needs.
TEST_F(LinuxConsoleOnTerminalTest, PlainLinesForTerminalsOfUnknownType) {
  for (const char* type : {static_cast<const char*>(nullptr), "dumb", "hp2621"}) {
    {
      LinuxConsole console(pty_.slave(), type);
      console.printLine("Welcome");
      console.moveToRow(25);
      console.print("JOE CALLER");
      console.padTo(28);
      console.printLine("Vorbeck");
      console.present();
      console.print("Bye");
    }
    expectSettingsAsFound();
  }
  const std::string once = "Welcome\r\nJOE CALLER                 Vorbeck\r\nBye\r\n";
  EXPECT_EQ(drawn(), once + once + once);
}

// A resize wakes the door's wait and the whole screen is drawn again for
// the new window at once.
TEST_F(LinuxConsoleOnTerminalTest, ResizeRedrawsAtOnce) {
  LinuxConsole console(pty_.slave(), "xterm");
  console.moveToRow(25);
  console.print("JOE CALLER");
  console.present();
  ASSERT_GE(console.pollDescriptor(), 0);
  pollfd entry{console.pollDescriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&entry, 1, 0), 0);

  pty_.setWindowSize(20, 80);
  ::raise(SIGWINCH);  // the kernel sends it only to the terminal's foreground group
  ASSERT_EQ(::poll(&entry, 1, 5000), 1);
  console.afterWait(true);
  EXPECT_EQ(::poll(&entry, 1, 0), 0);  // taken, so the next wait blocks again

  const std::string bytes = drawn();
  const std::size_t redraw = bytes.rfind("\x1b[0m\x1b[2J");
  ASSERT_NE(redraw, std::string::npos);
  EXPECT_GT(redraw, 0u);
  EXPECT_NE(bytes.find("\x1b[20;1HJOE CALLER", redraw), std::string::npos) << bytes.substr(redraw);
}

TEST_F(LinuxConsoleOnTerminalTest, MutedConsoleWritesNothingButGivesTheSettingsBack) {
  {
    LinuxConsole console(pty_.slave(), "xterm");
    console.mute();
    console.printLine("the caller's screen");
    console.present();
  }
  expectSettingsAsFound();
  EXPECT_EQ(drawn(), "");
}

// The write system calls this process made so far, or -1 when the kernel
// does not count them.
long writeCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

// Once a write meets the hang-up the console stops writing: no retries for
// every later line, and nothing on the way out.
// AddressSanitizer probes memory with writes of its own to a pipe, which
// the kernel counts with the console's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerWrites = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerWrites = true;
#else
constexpr bool kSanitizerWrites = false;
#endif
#else
constexpr bool kSanitizerWrites = false;
#endif

TEST_F(LinuxConsoleOnTerminalTest, TerminalThatWentAwayIsNoLongerWritten) {
  if (writeCalls() < 0) GTEST_SKIP() << "no count of write calls in /proc/self/io";
  if (kSanitizerWrites) GTEST_SKIP() << "the sanitizer's own writes are counted too";
  stopCollecting();
  long afterHangUp = -1;
  {
    LinuxConsole console(pty_.slave(), "xterm");
    pty_.closeMaster();
    console.printLine("meets the hang-up");
    console.present();
    afterHangUp = writeCalls();
    for (int i = 0; i < 200; ++i) {
      console.printLine(std::string(80, '\xb2'));
      console.present();
    }
  }
  EXPECT_EQ(writeCalls(), afterHangUp);
}

}  // namespace
}  // namespace door
