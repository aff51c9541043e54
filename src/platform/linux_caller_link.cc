#include "platform/linux_caller_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "device/cp437.h"
#include "device/utf8.h"
#include "platform/errors.h"
#include "platform/same_device.h"
#include "platform/serial_port.h"

namespace door {
namespace {

constexpr int kOpenFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// Carrier of a device known to be a tty: its carrier-detect line where it
// has modem lines; a pseudo-terminal (TIOCMGET fails there) has carrier
// until its far end hangs up.
bool carrierOnTty(int fd, bool hasModemLines) {
  if (hasModemLines) {
    int lines = 0;
    return ::ioctl(fd, TIOCMGET, &lines) == 0 && (lines & TIOCM_CD) != 0;
  }
  return farEndOpen(fd);
}

bool hasModemLines(int fd) {
  int lines = 0;
  return ::ioctl(fd, TIOCMGET, &lines) == 0;
}

// A port that is not there fails TIOCMGET with another error than a device
// without modem lines does.
bool carrierOn(int fd) {
  if (!::isatty(fd)) return false;
  int lines = 0;
  if (::ioctl(fd, TIOCMGET, &lines) == 0) return (lines & TIOCM_CD) != 0;
  if (errno != ENOTTY && errno != EINVAL) return false;
  return carrierOnTty(fd, false);
}

void raiseDtrAndRts(int fd) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &lines);  // fails harmlessly where there are no modem lines
}

bool faultCounts(int fd, serial_icounter_struct& counts) {
  return ::ioctl(fd, TIOCGICOUNT, &counts) == 0;
}

long faultTotal(const serial_icounter_struct& counts) {
  return static_cast<long>(counts.frame) + counts.parity + counts.brk + counts.overrun +
         counts.buf_overrun;
}

// Asks a port the link does not hold open: opened briefly and closed with
// DTR kept up. False where there is no device to ask.
bool askClosedPort(const std::string& portName, const std::function<bool(int fd)>& question) {
  const std::string path = serialDevicePath(portName);
  if (path.empty()) return false;
  const FileDescriptor fd(::open(path.c_str(), kOpenFlags));
  if (!fd.isOpen()) return false;
  const bool answer = question(fd.get());
  keepDtrOnClose(fd.get());
  return answer;
}

[[noreturn]] void deviceError(const std::string& portName) {
  throw RuntimeError(kDeviceIoError, portName);
}

}  // namespace

LinuxCallerLink::LinuxCallerLink(OwnTerminal ownTerminal, ProgramEnv* program, int wakeDescriptor,
                                 MillisSource now)
    : ownTerminal_(std::move(ownTerminal)),
      program_(program),
      wakeDescriptor_(wakeDescriptor),
      now_(std::move(now)) {}

LinuxCallerLink::~LinuxCallerLink() {
  close();
}

void LinuxCallerLink::open(const LineSettings& settings) {
  close();
  const std::string& portName = settings.portName;
  const std::optional<speed_t> speed =
      settings.bitsPerSecond ? portSpeed(*settings.bitsPerSecond) : std::nullopt;
  const bool rateRefused = settings.bitsPerSecond && !speed;
  const std::string path = serialDevicePath(portName);
  FileDescriptor fd(path.empty() ? -1 : ::open(path.c_str(), kOpenFlags));
  if (!fd.isOpen() || ::tcgetattr(fd.get(), &found_) != 0) {
    // Where no device answers, a rate no port takes is the fault named.
    if (rateRefused) throw RuntimeError(kBadFileName);
    throw RuntimeError(kDeviceUnavailable, portName);
  }
  // A pseudo-terminal has no modem lines and no speed to set or refuse.
  const bool realPort = hasModemLines(fd.get());
  if (realPort && rateRefused) {
    keepDtrOnClose(fd.get());
    throw RuntimeError(kBadFileName);
  }
  fd_ = std::move(fd);
  portName_ = portName;
  utf8_ = settings.utf8;
  utf8Input_.clear();
  hungUp_ = false;
  askedForInput_ = false;
  watchingInput_ = false;
  inputMayWait_ = true;
  configure(realPort ? speed : std::nullopt);
  raiseDtrAndRts(fd_.get());
  countsFaults_ = faultCounts(fd_.get(), faultCounts_);
  hasModemLines_ = realPort;
  carrierLookedAt_.reset();
  carrierSureUntil_ = kNoMoment;
  if (ownTerminal_.onOpen && isOwnTerminal(fd_.get())) ownTerminal_.onOpen();
}

bool LinuxCallerLink::isOwnTerminal(int fd) const {
  for (const int own : ownTerminal_.descriptors) {
    if (sameTerminalDevice(fd, own)) return true;
  }
  return false;
}

bool LinuxCallerLink::isDoorsOwnTerminal(const std::string& portName) {
  if (fd_.isOpen() && portName == portName_) return isOwnTerminal(fd_.get());
  return askClosedPort(portName, [this](int fd) { return isOwnTerminal(fd); });
}

// Raw 8N1 with the receiver on, modem lines ignored and no flow control;
// without a speed the line keeps the one it has.
// Receive faults are not marked in the data stream (PARMRK would double
// every 255 byte); the driver's fault counters (TIOCGICOUNT) are read
// instead at every received byte.
void LinuxCallerLink::configure(std::optional<speed_t> speed) {
  termios settings = found_;
  ::cfmakeraw(&settings);
  // Beyond the raw mode: no parity checks, no input flow control or
  // UTF-8 erase, one stop bit, no hardware flow control, no hang-up on
  // close, the receiver on and the modem lines ignored.
  settings.c_iflag &= ~(IGNPAR | INPCK | IXOFF | IXANY | IMAXBEL | IUTF8);
  settings.c_lflag &= ~(ECHOE | ECHOK);
  settings.c_cflag &= ~(CSTOPB | CRTSCTS | HUPCL);
  settings.c_cflag |= CREAD | CLOCAL;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (speed) {
    ::cfsetispeed(&settings, *speed);
    ::cfsetospeed(&settings, *speed);
  }
  if (::tcsetattr(fd_.get(), TCSANOW, &settings) != 0) {
    keepDtrOnClose(fd_.get());
    fd_.reset();
    throw RuntimeError(kDeviceUnavailable, portName_);
  }
}

// Never throws: it runs on every way out, also after a failed write, and
// the settings found at open come back with HUPCL still cleared.
void LinuxCallerLink::close() {
  if (!fd_.isOpen()) return;
  try {
    flush();
    ::tcdrain(fd_.get());
  } catch (const RuntimeError&) {
    outputLength_ = 0;
  }
  termios settings = found_;
  settings.c_cflag &= ~HUPCL;
  ::tcsetattr(fd_.get(), TCSANOW, &settings);
  fd_.reset();
  carrierSureUntil_ = kNoMoment;
  inputStart_ = inputEnd_ = 0;
}

// Called several times for every line sent: without UTF-8 a plain copy
// into the buffer, and for the few bytes that fit (nearly every call)
// nothing more.
void LinuxCallerLink::write(std::string_view bytes) {
  if (!utf8_ && bytes.size() <= kOutputCapacity - outputLength_ && fd_.isOpen()) {
    // The buffer's new length first: the copy is then the last thing done.
    char* end = output_.data() + outputLength_;
    outputLength_ += bytes.size();
    std::memcpy(end, bytes.data(), bytes.size());
    return;
  }
  writeInParts(bytes);
}

void LinuxCallerLink::writeInParts(std::string_view bytes) {
  if (!fd_.isOpen()) return;
  if (!utf8_) return queue(bytes);
  // ASCII, the control codes included, is the same in UTF-8; every other
  // code page 437 character goes out as its glyph.
  while (!bytes.empty()) {
    const auto high = std::find_if(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const auto ascii = static_cast<std::size_t>(high - bytes.begin());
    queue(bytes.substr(0, ascii));
    bytes.remove_prefix(ascii);
    if (bytes.empty()) return;
    std::string glyph;
    appendUtf8(glyph, unicodeFromCp437(static_cast<unsigned char>(bytes.front())));
    queue(glyph);
    bytes.remove_prefix(1);
  }
}

void LinuxCallerLink::queue(std::string_view bytes) {
  if (bytes.size() <= kOutputCapacity - outputLength_) {
    std::memcpy(output_.data() + outputLength_, bytes.data(), bytes.size());
    outputLength_ += bytes.size();
    return;
  }
  while (!bytes.empty()) {
    if (outputLength_ == kOutputCapacity) flush();
    const std::size_t part = std::min(bytes.size(), kOutputCapacity - outputLength_);
    std::memcpy(output_.data() + outputLength_, bytes.data(), part);
    outputLength_ += part;
    bytes.remove_prefix(part);
  }
}

void LinuxCallerLink::flush() {
  std::size_t sent = 0;
  while (sent < outputLength_) {
    const ssize_t put = ::write(fd_.get(), output_.data() + sent, outputLength_ - sent);
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EAGAIN) {
      if (!waitUntilWritable()) break;
    } else if (put < 0 && errno != EINTR) {
      if (errno == EIO) meetHangUp();
      outputLength_ = 0;
      deviceError(portName_);
    }
  }
  outputLength_ = 0;
}

// Blocks until the device takes more; a hang-up shows up as a failed write.
// A caller whose connection stalls without hanging up would hold the door
// here for ever: a termination signal gives the write up as a device error,
// and the write deadline gives it up quietly (false) for the time checks
// to end the visit.
bool LinuxCallerLink::waitUntilWritable() {
  if (program_ != nullptr && program_->terminationRequested()) {
    outputLength_ = 0;
    deviceError(portName_);
  }
  int timeout = -1;
  if (writeDeadline_) {
    const std::int64_t left = *writeDeadline_ - now_();
    if (left <= 0) return false;
    timeout = static_cast<int>(std::min<std::int64_t>(left, INT32_MAX));
  }
  pollfd entries[2] = {{fd_.get(), POLLOUT, 0}, {wakeDescriptor_, POLLIN, 0}};
  ::poll(entries, 2, timeout);
  return true;
}

// The door watches the line only while it is looking for the caller's
// input: a wait that does not read the line (the goodbye pause) must not
// wake again and again for bytes nobody takes, in the kernel or here.
void LinuxCallerLink::beforeWait() {
  if (!fd_.isOpen()) return;
  flush();
  watchingInput_ = askedForInput_;
  askedForInput_ = false;
}

void LinuxCallerLink::afterWait(bool inputShown) {
  if (inputShown) inputMayWait_ = true;
}

int LinuxCallerLink::pollDescriptor() const {
  return fd_.isOpen() && watchingInput_ && !hungUp_ ? fd_.get() : -1;
}

// After a hang-up the line reports ready, so that the next read raises the
// error instead of the door waiting on a dead line.
bool LinuxCallerLink::hasInput() {
  if (!fd_.isOpen()) return false;
  askedForInput_ = true;
  if (buffered() || hungUp_) return true;
  if (!inputMayWait_) return false;
  fillInput();
  return buffered() || hungUp_;
}

void LinuxCallerLink::fillInput() {
  const ssize_t got = ::read(fd_.get(), input_.data(), input_.size());
  if (got > 0) {
    const auto length = static_cast<std::size_t>(got);
    inputStart_ = 0;
    inputEnd_ = utf8_ ? takeUtf8(length) : length;
    inputMayWait_ = length == input_.size();
    return;
  }
  // A tty read without data gives EAGAIN; 0 bytes or EIO mean the line hung up.
  if (got == 0 || (errno != EAGAIN && errno != EINTR)) meetHangUp();
  if (got < 0 && errno == EAGAIN) inputMayWait_ = false;
}

// The caller's UTF-8 in code page 437, in place of the bytes read: ASCII as
// it is, other characters by their code page byte, dropped where the code
// page lacks them; a character the read cut off waits for its rest. Every
// character decoded took at least one of the bytes read, so they fit.
std::size_t LinuxCallerLink::takeUtf8(std::size_t got) {
  utf8Input_.append(input_.data(), got);
  std::string_view bytes = utf8Input_;
  std::size_t length = 0;
  while (!bytes.empty()) {
    if (static_cast<unsigned char>(bytes.front()) < 0x80) {
      input_[length++] = bytes.front();
      bytes.remove_prefix(1);
      continue;
    }
    const Utf8Character c = decodeUtf8(bytes);
    if (c.kind == Utf8Character::Kind::kIncomplete) break;
    bytes.remove_prefix(c.length);
    if (c.kind == Utf8Character::Kind::kInvalid) continue;
    // Glyphs of the control codes (♪ is 13, ⌂ is 127) would act as Enter
    // or erase.
    const std::optional<unsigned char> byte = cp437FromUnicode(c.character);
    if (byte && *byte >= 0x20 && *byte != 0x7F) input_[length++] = static_cast<char>(*byte);
  }
  utf8Input_.erase(0, utf8Input_.size() - bytes.size());
  return length;
}

char LinuxCallerLink::readByte() {
  if (!fd_.isOpen()) deviceError(portName_);
  if (!buffered() && !hungUp_) fillInput();
  if (receiveFaultSinceLastRead() || !buffered()) deviceError(portName_);
  return input_[inputStart_++];
}

bool LinuxCallerLink::receiveFaultSinceLastRead() {
  if (!countsFaults_) return false;
  serial_icounter_struct now{};
  if (!faultCounts(fd_.get(), now)) return false;
  const bool fault = faultTotal(now) != faultTotal(faultCounts_);
  faultCounts_ = now;
  return fault;
}

bool LinuxCallerLink::carrierPresent(const std::string& portName) {
  if (fd_.isOpen() && portName == portName_) return openLineCarrier();
  return closedPortCarrier(portName);
}

bool LinuxCallerLink::carrierPresent(const std::string& portName, std::int64_t nowMillis) {
  // Asked after every line sent: while the last look holds, no look.
  if (nowMillis < carrierSureUntil_ && fd_.isOpen() && portName == portName_) return true;
  return carrierPresent(portName);
}

void LinuxCallerLink::meetHangUp() {
  hungUp_ = true;
  carrierSureUntil_ = kNoMoment;
}

// Apart from the open line's look, which comes after every line sent.
bool LinuxCallerLink::closedPortCarrier(const std::string& portName) {
  return askClosedPort(portName, carrierOn);
}

bool LinuxCallerLink::openLineCarrier() {
  if (hungUp_) return false;
  const std::int64_t now = now_();
  if (carrierLookedAt_ && now - *carrierLookedAt_ < kCarrierLookMillis) return carrier_;
  carrier_ = carrierOnTty(fd_.get(), hasModemLines_);
  carrierLookedAt_ = now;
  carrierSureUntil_ = carrier_ ? now + kCarrierLookMillis : kNoMoment;
  return carrier_;
}

void LinuxCallerLink::lend() {
  if (!fd_.isOpen()) return;
  flush();
  ::tcdrain(fd_.get());
  ::tcgetattr(fd_.get(), &lent_);
}

// Faults the command caused on the line are not the door's.
void LinuxCallerLink::takeBack() {
  if (!fd_.isOpen()) return;
  ::tcsetattr(fd_.get(), TCSANOW, &lent_);
  raiseDtrAndRts(fd_.get());
  countsFaults_ = faultCounts(fd_.get(), faultCounts_);
  carrierLookedAt_.reset();
  carrierSureUntil_ = kNoMoment;
  inputMayWait_ = true;
}

}  // namespace door
