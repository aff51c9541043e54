#include "platform/linux_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "fakes/pseudo_terminal.h"
#include "platform/file_descriptor.h"
#include "platform/linux_clock.h"
#include "platform/linux_console.h"

namespace door {
namespace {

using fakes::PseudoTerminal;

class LinuxKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::tcgetattr(pty_.slave(), &found_), 0); }

  // Sends bytes as the operator's terminal would and waits for them as the
  // door does.
  void press(LinuxKeyboard& keyboard, const std::string& bytes) {
    pty_.send(bytes);
    pollfd entry{keyboard.pollDescriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 1000), 1);
    keyboard.afterWait(true);
  }
  // Sends bytes while the door is busy and lets them arrive unseen.
  void pressUnseen(const std::string& bytes) {
    pty_.send(bytes);
    pollfd entry{pty_.slave(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 1000), 1);
  }

  std::vector<std::string> allKeys(LinuxKeyboard& keyboard) {
    std::vector<std::string> keys;
    for (std::string key = keyboard.readKey(); !key.empty(); key = keyboard.readKey()) {
      keys.push_back(key);
    }
    return keys;
  }

  bool settingsAsFound() {
    const termios now = pty_.settings();
    return now.c_iflag == found_.c_iflag && now.c_oflag == found_.c_oflag &&
           now.c_cflag == found_.c_cflag && now.c_lflag == found_.c_lflag &&
           std::memcmp(now.c_cc, found_.c_cc, sizeof now.c_cc) == 0;
  }

  PseudoTerminal pty_;
  termios found_{};
};

TEST_F(LinuxKeyboardTest, DecodesTypedKeys) {
  LinuxKeyboard keyboard(pty_.slave());
  keyboard.startReading();
  press(keyboard, "a\x7f\x1b[A\xc3\xa9\r");
  EXPECT_EQ(allKeys(keyboard),
            (std::vector<std::string>{"a", "\b", std::string("\0H", 2), "\x82", "\r"}));
  EXPECT_FALSE(keyboard.takeHotKey());
}

TEST_F(LinuxKeyboardTest, F8IsTheHotKeyAndNeverAKey) {
  LinuxKeyboard keyboard(pty_.slave());
  keyboard.startReading();
  press(keyboard, "x\x1b[19;5~y\x1b[34~");
  EXPECT_TRUE(keyboard.takeHotKey());
  EXPECT_TRUE(keyboard.takeHotKey());
  EXPECT_FALSE(keyboard.takeHotKey());
  EXPECT_EQ(allKeys(keyboard), (std::vector<std::string>{"x", "y"}));
}

// Until the door knows the terminal is not the caller's, what arrives there
// stays in the terminal: an F8 sent by a caller must not end the visit.
TEST_F(LinuxKeyboardTest, NothingIsReadBeforeTheDoorStartsReading) {
  LinuxKeyboard keyboard(pty_.slave());
  pty_.send("a\x1b[19~");
  EXPECT_EQ(keyboard.pollDescriptor(), -1);
  EXPECT_FALSE(keyboard.takeHotKey());
  EXPECT_EQ(keyboard.readKey(), "");
  keyboard.startReading();
  pollfd entry{keyboard.pollDescriptor(), POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 1000), 1);
  EXPECT_TRUE(keyboard.takeHotKey());
  EXPECT_EQ(allKeys(keyboard), (std::vector<std::string>{"a"}));
}

TEST_F(LinuxKeyboardTest, LoneEscapeArrivesOnceNothingFollows) {
  std::int64_t now = 1000;
  LinuxKeyboard keyboard(pty_.slave(), [&] { return now; });
  keyboard.startReading();
  press(keyboard, "\x1b");
  EXPECT_EQ(keyboard.readKey(), "");
  EXPECT_EQ(keyboard.pollTimeoutMillis(), LinuxKeyboard::kSequenceWaitMillis);
  now += LinuxKeyboard::kSequenceWaitMillis - 1;
  EXPECT_EQ(keyboard.pollTimeoutMillis(), 1);
  EXPECT_EQ(keyboard.readKey(), "");
  now += 1;
  EXPECT_EQ(keyboard.pollTimeoutMillis(), 0);
  EXPECT_EQ(keyboard.readKey(), "\x1b");
  EXPECT_EQ(keyboard.pollTimeoutMillis(), -1);
}

TEST_F(LinuxKeyboardTest, InputSettingsWhileOpenGivenBackAfter) {
  {
    LinuxKeyboard keyboard(pty_.slave());
    keyboard.startReading();
    const termios now = pty_.settings();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(now.c_iflag & (ICRNL | IXON), 0u);
  }
  EXPECT_TRUE(settingsAsFound());
}

// On one terminal the console comes first and goes last: each gives back
// what it found.
TEST_F(LinuxKeyboardTest, SharesTheTerminalWithTheConsole) {
  {
    LinuxConsole console(pty_.slave(), "xterm");
    const termios raw = pty_.settings();
    {
      LinuxKeyboard keyboard(pty_.slave());
      keyboard.startReading();
      press(keyboard, "k");
      EXPECT_EQ(keyboard.readKey(), "k");
    }
    EXPECT_EQ(pty_.settings().c_lflag, raw.c_lflag);
    EXPECT_EQ(pty_.settings().c_oflag, raw.c_oflag);
  }
  EXPECT_TRUE(settingsAsFound());
}

TEST_F(LinuxKeyboardTest, MutedKeyboardLeavesTheBytesAlone) {
  LinuxKeyboard keyboard(pty_.slave());
  keyboard.startReading();
  press(keyboard, "q");
  keyboard.mute();
  pty_.send("\x1b[19~");
  EXPECT_EQ(keyboard.pollDescriptor(), -1);
  EXPECT_EQ(keyboard.readKey(), "");
  EXPECT_FALSE(keyboard.takeHotKey());
  keyboard.beforeWait();
  // The bytes are still there for whoever owns the terminal now.
  std::string left;
  pollfd entry{pty_.slave(), POLLIN, 0};
  while (left.size() < 6 && ::poll(&entry, 1, 1000) == 1) {
    char bytes[16];
    const ssize_t got = ::read(pty_.slave(), bytes, sizeof bytes);
    if (got <= 0) break;
    left.append(bytes, got);
  }
  EXPECT_EQ(left, "q\x1b[19~");
}

TEST_F(LinuxKeyboardTest, NoKeysWithoutATerminal) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  FileDescriptor reader(ends[0]);
  FileDescriptor writer(ends[1]);
  ASSERT_EQ(::write(writer.get(), "abc", 3), 3);
  LinuxKeyboard keyboard(reader.get());
  keyboard.startReading();
  EXPECT_EQ(keyboard.pollDescriptor(), -1);
  EXPECT_EQ(keyboard.readKey(), "");
  EXPECT_FALSE(keyboard.takeHotKey());
}

TEST_F(LinuxKeyboardTest, HungUpTerminalIsNoLongerPolled) {
  LinuxKeyboard keyboard(pty_.slave());
  keyboard.startReading();
  pty_.closeMaster();
  EXPECT_EQ(keyboard.readKey(), "");
  EXPECT_EQ(keyboard.pollDescriptor(), -1);
}

// Whether any key can still come: never from what is not a terminal, be it
// /dev/null, a pipe whose writer closed or a pipe held open (its bytes are
// never keys); from a terminal until it hangs up.
TEST_F(LinuxKeyboardTest, KnowsWhenNoKeyCanComeAgain) {
  const FileDescriptor devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  FileDescriptor reader(ends[0]);
  FileDescriptor writer(ends[1]);
  ASSERT_EQ(::write(writer.get(), "abc", 3), 3);

  LinuxKeyboard nullInput(devNull.get());
  EXPECT_FALSE(nullInput.inputEnded()) << "before the door reads keys";
  nullInput.startReading();
  EXPECT_TRUE(nullInput.inputEnded());

  LinuxKeyboard pipeInput(reader.get());
  EXPECT_FALSE(pipeInput.inputEnded()) << "before the door reads keys";
  pipeInput.startReading();
  EXPECT_TRUE(pipeInput.inputEnded()) << "a pipe held open";
  EXPECT_EQ(pipeInput.readKey(), "");
  writer.reset();
  EXPECT_TRUE(pipeInput.inputEnded()) << "a pipe whose writer closed";

  LinuxKeyboard terminal(pty_.slave());
  terminal.startReading();
  EXPECT_FALSE(terminal.inputEnded());
  press(terminal, "k");
  EXPECT_FALSE(terminal.inputEnded());
  pty_.closeMaster();
  terminal.afterWait(true);  // a wait saw the hang-up
  EXPECT_FALSE(terminal.inputEnded()) << "a key read before the hang-up is still to come";
  EXPECT_EQ(terminal.readKey(), "k");
  EXPECT_TRUE(terminal.inputEnded());
}

TEST_F(LinuxKeyboardTest, TheCallersTerminalNeverEnds) {
  LinuxKeyboard keyboard(pty_.slave());
  keyboard.startReading();
  keyboard.mute();
  pty_.closeMaster();
  EXPECT_FALSE(keyboard.inputEnded());
}

TEST_F(LinuxKeyboardTest, QueuedKeysHoldUpOnlyAWaitThatReadsThem) {
  LinuxKeyboard keyboard(pty_.slave());
  keyboard.startReading();
  press(keyboard, "ab");
  keyboard.beforeWait();  // nobody asked for keys yet: the wait may block
  EXPECT_FALSE(keyboard.hasBufferedInput());
  EXPECT_EQ(keyboard.readKey(), "a");
  keyboard.beforeWait();
  EXPECT_TRUE(keyboard.hasBufferedInput());
  keyboard.beforeWait();  // a wait with no readKey since: blocks
  EXPECT_FALSE(keyboard.hasBufferedInput());

  press(keyboard, "\x1b[19~");
  keyboard.beforeWait();  // nobody took hot keys since the last wait
  EXPECT_FALSE(keyboard.hasBufferedInput());
  EXPECT_TRUE(keyboard.takeHotKey());
  press(keyboard, "\x1b[19~");
  keyboard.beforeWait();
  EXPECT_TRUE(keyboard.hasBufferedInput());
}

// During long output the door asks for the hot key at every line and never
// waits: the terminal is not read at every question, but a press still
// shows soon; a wait that sees it lets the next question take it.
TEST_F(LinuxKeyboardTest, AHotKeyPressedDuringOutputIsSeenSoon) {
  std::int64_t now = 1000;
  LinuxKeyboard keyboard(pty_.slave(), [&] { return now; });
  keyboard.startReading();
  EXPECT_FALSE(keyboard.takeHotKey());
  // Until the next look the door may leave the question out.
  EXPECT_EQ(*keyboard.hotKeyQuietUntil(), now + LinuxKeyboard::kLookMillis);
  pressUnseen("\x1b[19~");
  now += LinuxKeyboard::kLookMillis - 1;
  EXPECT_FALSE(keyboard.takeHotKey()) << "looked at before its time";
  now += 1;
  EXPECT_TRUE(keyboard.takeHotKey());
  EXPECT_LT(*keyboard.hotKeyQuietUntil(), now) << "the press read ends the promise";
  EXPECT_FALSE(keyboard.takeHotKey());
  keyboard.beforeWait();
  EXPECT_LT(*keyboard.hotKeyQuietUntil(), now)
      << "the first question after a wait is asked, so that the next wait watches for F8";

  EXPECT_FALSE(keyboard.takeHotKey());
  pressUnseen("\x1b[19~");
  LinuxClock clock({&keyboard}, -1);
  clock.waitForInput(5000);
  EXPECT_TRUE(keyboard.takeHotKey());
}

TEST_F(LinuxKeyboardTest, AFullQueueDropsKeysButNotTheHotKey) {
  LinuxKeyboard keyboard(pty_.slave());
  keyboard.startReading();
  press(keyboard, std::string(100, 'z') + "\x1b[19~");
  EXPECT_TRUE(keyboard.takeHotKey());
  EXPECT_EQ(allKeys(keyboard).size(), LinuxKeyboard::kQueuedKeys);
}

}  // namespace
}  // namespace door
