#pragma once

#include <linux/serial.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/caller_link.h"
#include "platform/file_descriptor.h"
#include "platform/linux_port_facts.h"
#include "platform/monotonic_millis.h"
#include "platform/program_env.h"

namespace door {

// The caller's link on a Linux tty device (a real port or a pseudo-terminal).
class LinuxCallerLink : public CallerLink {
 public:
  // The terminal the door runs on: its descriptors (standard input and
  // output) and what is to happen when the link opens on it.
  struct OwnTerminal {
    std::vector<int> descriptors;
    std::function<void()> onOpen;
  };

  // The door looks at the carrier after every line it sends; the open line
  // is asked this often and answered from its last reading in between.
  static constexpr std::int64_t kCarrierLookMillis = 50;

  // A program told to end (program->terminationRequested, signalled on
  // wakeDescriptor) gives up a write the line will not take. The carrier's
  // looks are timed by now.
  explicit LinuxCallerLink(OwnTerminal ownTerminal = {}, ProgramEnv* program = nullptr,
                           int wakeDescriptor = -1, MillisSource now = {});
  ~LinuxCallerLink() override;
  LinuxCallerLink(const LinuxCallerLink&) = delete;
  LinuxCallerLink& operator=(const LinuxCallerLink&) = delete;

  void open(const LineSettings& settings) override;
  void close() override;
  void write(std::string_view bytes) override;
  bool hasInput() override;
  char readByte() override;
  bool isDoorsOwnTerminal(const std::string& portName) override;
  bool carrierPresent(const std::string& portName) override;
  bool carrierPresent(const std::string& portName, std::int64_t nowMillis) override;
  PortFacts describePort(const std::string& portName) override {
    return linuxPortFacts(portName, [this](int fd) { return isOwnTerminal(fd); });
  }
  void flush() override;
  void setWriteDeadline(std::int64_t steadyMillis) override { writeDeadline_ = steadyMillis; }
  void lend() override;
  void takeBack() override;

  int pollDescriptor() const override;
  bool hasBufferedInput() const override { return watchingInput_ && buffered(); }
  void beforeWait() override;
  void afterWait(bool inputShown) override;

  static constexpr std::size_t kOutputCapacity = 4096;
  static constexpr std::int64_t kNoMoment = std::numeric_limits<std::int64_t>::min();

 private:
  bool buffered() const { return inputStart_ < inputEnd_; }
  void queue(std::string_view bytes);
  std::size_t takeUtf8(std::size_t got);
  // write for what does not simply fit: UTF-8, a full buffer, a
  // closed link.
  [[gnu::noinline]] void writeInParts(std::string_view bytes);
  bool isOwnTerminal(int fd) const;
  void configure(std::optional<speed_t> speed);
  void fillInput();
  bool receiveFaultSinceLastRead();
  bool openLineCarrier();
  void meetHangUp();
  [[gnu::noinline]] bool closedPortCarrier(const std::string& portName);
  bool waitUntilWritable();

  OwnTerminal ownTerminal_;
  ProgramEnv* program_;
  int wakeDescriptor_;
  MillisSource now_;
  FileDescriptor fd_;
  std::string portName_;
  termios found_{};
  termios lent_{};
  bool countsFaults_ = false;
  serial_icounter_struct faultCounts_{};
  bool hungUp_ = false;  // a read or write met the hang-up
  bool hasModemLines_ = false;
  bool carrier_ = false;
  std::optional<std::int64_t> carrierLookedAt_;  // steady milliseconds
  // Until then the carrier is known to be there: the last look found it,
  // and no read or write has met the hang-up since.
  std::int64_t carrierSureUntil_ = kNoMoment;
  bool askedForInput_ = false;
  bool watchingInput_ = false;
  // The device may hold bytes not read yet: false once a read took all it
  // had, until a wait shows input again. No read is tried in between, so a
  // pause costs a poll and a read, never a read that finds nothing first.
  bool inputMayWait_ = true;
  std::array<char, 256> input_{};
  std::size_t inputStart_ = 0;
  std::size_t inputEnd_ = 0;
  std::array<char, kOutputCapacity> output_{};
  std::size_t outputLength_ = 0;
  std::optional<std::int64_t> writeDeadline_;  // steady milliseconds
  bool utf8_ = false;
  std::string utf8Input_;  // what a read left of a character, then the next read
};

}  // namespace door
