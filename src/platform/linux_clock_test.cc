#include "platform/linux_clock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <vector>

#include "platform/file_descriptor.h"

namespace door {
namespace {

// A watched device backed by a pipe the test writes to.
class PipeDevice : public Pollable {
 public:
  PipeDevice() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    read_ = FileDescriptor(ends[0]);
    write_ = FileDescriptor(ends[1]);
  }
  int pollDescriptor() const override { return read_.get(); }
  bool hasBufferedInput() const override { return buffered; }
  int pollTimeoutMillis() const override { return timeout; }
  void beforeWait() override { ++beforeWaits; }
  void afterWait(bool inputShown) override { shown.push_back(inputShown); }

  void makeReadable() { ASSERT_EQ(::write(write_.get(), "x", 1), 1); }
  int writeEnd() const { return write_.get(); }
  int readEnd() const { return read_.get(); }

  bool buffered = false;
  int timeout = -1;
  int beforeWaits = 0;
  std::vector<bool> shown;  // what each wait told afterWait

 private:
  FileDescriptor read_;
  FileDescriptor write_;
};

TEST(LinuxClockTest, SecondsOfDayAreTheLocalTimeOfDay) {
  LinuxClock clock({}, -1);
  const time_t before = ::time(nullptr);
  const int seconds = clock.secondsOfDay();
  const time_t after = ::time(nullptr);
  tm local{};
  bool matched = false;
  for (time_t t = before; t <= after; ++t) {
    ::localtime_r(&t, &local);
    matched = matched || seconds == local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  }
  EXPECT_TRUE(matched) << seconds;
  const std::int64_t first = clock.steadyMillis();
  EXPECT_GE(clock.steadyMillis(), first);
}

// Each of these waits has no limit of its own: it returns only for the
// reason the case sets up.
TEST(LinuxClockTest, WaitEndsForEachKindOfActivity) {
  const struct {
    const char* what;
    std::function<void(PipeDevice& device, PipeDevice& wake)> arrange;
  } cases[] = {
      {"input already buffered", [](PipeDevice& d, PipeDevice&) { d.buffered = true; }},
      {"descriptor readable", [](PipeDevice& d, PipeDevice&) { d.makeReadable(); }},
      {"device needs another look", [](PipeDevice& d, PipeDevice&) { d.timeout = 1; }},
      {"termination signal", [](PipeDevice&, PipeDevice& w) { w.makeReadable(); }},
  };
  for (const auto& c : cases) {
    PipeDevice device;
    PipeDevice other;
    PipeDevice wake;
    c.arrange(device, wake);
    LinuxClock clock({&other, &device}, wake.readEnd());
    clock.waitForInput(-1);
    EXPECT_EQ(device.beforeWaits, 1) << c.what;
    EXPECT_EQ(other.beforeWaits, 1) << c.what;
  }
}

// A device is told whether its descriptor showed input, so that it need not
// look again when it did not; input already buffered tells every device to
// look.
TEST(LinuxClockTest, AfterTheWaitEachDeviceHearsWhetherInputShowed) {
  PipeDevice readable;
  PipeDevice quiet;
  readable.makeReadable();
  LinuxClock clock({&readable, &quiet}, -1);
  clock.waitForInput(-1);
  EXPECT_EQ(readable.shown, std::vector<bool>{true});
  EXPECT_EQ(quiet.shown, std::vector<bool>{false});

  quiet.buffered = true;
  clock.waitForInput(-1);
  EXPECT_EQ(readable.shown, (std::vector<bool>{true, true}));
  EXPECT_EQ(quiet.shown, (std::vector<bool>{false, true}));
}

TEST(LinuxClockTest, WakePipeIsDrainedSoTheNextWaitBlocksAgain) {
  PipeDevice wake;
  wake.makeReadable();
  wake.makeReadable();
  LinuxClock clock({}, wake.readEnd());
  clock.waitForInput(-1);
  char byte;
  EXPECT_EQ(::read(wake.readEnd(), &byte, 1), -1);
  clock.waitForInput(0);
}

}  // namespace
}  // namespace door
