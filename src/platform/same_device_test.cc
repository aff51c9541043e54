#include "platform/same_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes/pseudo_terminal.h"
#include "platform/file_descriptor.h"

namespace door {
namespace {

using fakes::PseudoTerminal;

FileDescriptor openPath(const std::string& path) {
  return FileDescriptor(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
}

TEST(SameDeviceTest, TellsTerminalsApartByDevice) {
  PseudoTerminal one;
  PseudoTerminal two;
  const FileDescriptor first = openPath(one.slavePath());
  const FileDescriptor again = openPath(one.slavePath());
  const FileDescriptor other = openPath(two.slavePath());
  const FileDescriptor null = openPath("/dev/null");
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const FileDescriptor pipeRead(ends[0]);
  const FileDescriptor pipeWrite(ends[1]);

  EXPECT_TRUE(sameTerminalDevice(first.get(), again.get()));
  EXPECT_TRUE(sameTerminalDevice(first.get(), first.get()));
  EXPECT_FALSE(sameTerminalDevice(first.get(), other.get()));
  EXPECT_FALSE(sameTerminalDevice(first.get(), null.get()));
  EXPECT_FALSE(sameTerminalDevice(null.get(), null.get()));
  EXPECT_FALSE(sameTerminalDevice(pipeRead.get(), pipeRead.get()));
  EXPECT_FALSE(sameTerminalDevice(first.get(), -1));
}

// /dev/tty is a device of its own whose node says nothing about the
// terminal behind it; a child with that terminal as its controlling one
// checks that the two are still found to be the same.
TEST(SameDeviceTest, SeesThroughTheControllingTerminal) {
  PseudoTerminal pty;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();
    const int terminal = ::open(pty.slavePath().c_str(), O_RDWR);
    const int controlling = ::open("/dev/tty", O_RDWR);
    if (terminal < 0 || controlling < 0) ::_exit(2);
    ::_exit(sameTerminalDevice(terminal, controlling) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace door
