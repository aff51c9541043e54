#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pollable.h"
#include "platform/port_facts.h"

namespace door {

// How the caller's line is opened: the port as KVRN.CFG names it and the
// caller's rate. A real serial port is set to the rate (one of the standard
// rates from 75 to 115200; 0 stands for a rate text that names none) or,
// without one, keeps the speed it has. A pseudo-terminal has no speed:
// there no rate is applied and none refused.
struct LineSettings {
  std::string portName;
  std::optional<std::uint32_t> bitsPerSecond;
  // The caller's terminal speaks UTF-8: code page 437 characters go out as
  // UTF-8 and the caller's UTF-8 comes back as code page 437. Otherwise
  // the line carries code page 437 bytes unchanged.
  bool utf8 = false;

  bool operator==(const LineSettings&) const = default;
};

// The caller's line: file number 3, open from the local-mode decision to the
// end of the visit. No operation ever drops DTR.
class CallerLink : public Pollable {
 public:
  // Opens the port raw, 8 data bits, no parity, one stop bit, never
  // waiting on a modem line. Error 64 for a rate a real port does not
  // take, 68 for a device that is not there.
  virtual void open(const LineSettings& settings) = 0;
  // Sends what is queued, then closes with DTR still raised. Does nothing
  // when the link is not open.
  virtual void close() = 0;
  // Queues bytes in order, unchanged unless the line speaks UTF-8. A failed
  // write is error 57.
  virtual void write(std::string_view bytes) = 0;
  // The text, then CR alone.
  void writeLine(std::string_view text) {
    write(text);
    write("\r");
  }
  // True when a received byte is waiting. Never waits, never fails.
  virtual bool hasInput() = 0;
  // The oldest received byte. A receive fault or a read after hang-up is
  // error 57.
  virtual char readByte() = 0;
  // True when the named port is the terminal the door itself runs on: a
  // person is on that line, whatever the drop file says. Never waits.
  virtual bool isDoorsOwnTerminal(const std::string& portName) = 0;
  // The carrier-detect line of the named port, whether or not the link is
  // open. Never waits. "COM0" never has carrier.
  virtual bool carrierPresent(const std::string& portName) = 0;
  // The same, asked after every line sent with the steady clock as the
  // caller read it (milliseconds, as Clock::steadyMillis counts them): a
  // link that knows the carrier is still there at that moment answers
  // without looking at the line.
  virtual bool carrierPresent(const std::string& portName, std::int64_t nowMillis) {
    (void)nowMillis;
    return carrierPresent(portName);
  }
  // What the named port leads to, for the operator; never waits and never
  // drops DTR.
  virtual PortFacts describePort(const std::string& portName) = 0;
  // Sends everything queued now.
  virtual void flush() = 0;
  // From now on a write waits for the line no later than this moment
  // (steady milliseconds, as Clock::steadyMillis counts them): what the
  // line has not taken by then is dropped, and later writes never wait. A
  // caller who stops reading so holds the door no longer than the visit.
  virtual void setWriteDeadline(std::int64_t steadyMillis) = 0;
  // Lends the line to a command: output drained, settings kept aside.
  virtual void lend() = 0;
  // Takes the line back with the settings it had before lend().
  virtual void takeBack() = 0;
};

}  // namespace door
