#include "platform/linux_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace door {
namespace {

// Reads per look at the terminal, so that a flood of input cannot hold the
// door.
constexpr int kReadsPerLook = 8;

constexpr std::int64_t kNoMoment = std::numeric_limits<std::int64_t>::min();

// Keys arrive one by one, unechoed, with no signal keys and no flow
// control. The console usually set all of this already. Not cfmakeraw:
// the terminal's output settings (OPOST, the character size) are the
// operator's screen's and stay as they are.
termios keyboardSettings(termios settings) {
  settings.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  settings.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

bool sameKeyboardSettings(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace

LinuxKeyboard::LinuxKeyboard(int fd, MillisSource now) : fd_(fd), now_(std::move(now)) {
  termios found{};
  if (!::isatty(fd_) || ::tcgetattr(fd_, &found) != 0) return;
  isTerminal_ = true;
  const termios wanted = keyboardSettings(found);
  if (sameKeyboardSettings(found, wanted)) return;
  if (::tcsetattr(fd_, TCSANOW, &wanted) == 0) found_ = found;
}

LinuxKeyboard::~LinuxKeyboard() {
  if (found_) ::tcsetattr(fd_, TCSANOW, &*found_);
}

std::string LinuxKeyboard::readKey() {
  polledSinceWait_ = true;
  lookIfDue();
  expireHalfReadKey();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool LinuxKeyboard::takeHotKey() {
  tookSinceWait_ = true;
  lookIfDue();
  if (decoder_.pending()) expireHalfReadKey();
  if (hotKeys_ == 0) {
    if (!decoder_.pending() && lookedAtMillis_) hotKeyQuietUntil_ = *lookedAtMillis_ + kLookMillis;
    return false;
  }
  --hotKeys_;
  return true;
}

void LinuxKeyboard::dropHotKeys() {
  readAvailable();
  lookedAtMillis_ = monotonicMillis();
  hotKeys_ = 0;
}

int LinuxKeyboard::pollDescriptor() const {
  return reading() ? fd_ : -1;
}

bool LinuxKeyboard::hasBufferedInput() const {
  return (wantsKeys_ && !keys_.empty()) || (wantsHotKeys_ && hotKeys_ > 0);
}

int LinuxKeyboard::pollTimeoutMillis() const {
  if (!decoder_.pending()) return -1;
  const std::int64_t left = kSequenceWaitMillis - (now_() - lastByteMillis_);
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kSequenceWaitMillis));
}

// What is waiting on the terminal is taken in before a wait, so a wait that
// is not reading keys blocks all the same (what came since the last look
// ends one wait, and is taken in before the next). A queued key ends the
// wait only for a door that is reading keys, a hot key only for one taking
// them.
void LinuxKeyboard::beforeWait() {
  hotKeyQuietUntil_ = kNoMoment;
  lookIfDue();
  expireHalfReadKey();
  wantsKeys_ = polledSinceWait_;
  wantsHotKeys_ = tookSinceWait_;
  polledSinceWait_ = false;
  tookSinceWait_ = false;
}

void LinuxKeyboard::afterWait(bool inputShown) {
  hotKeyQuietUntil_ = kNoMoment;
  if (inputShown) {
    lookedAtMillis_.reset();
  } else {
    lookedAtMillis_ = now_();
  }
}

// What is not a terminal never gives a key, open or not: nobody can answer
// from there.
bool LinuxKeyboard::inputEnded() {
  if (!started_ || muted_) return false;
  if (!isTerminal_) return true;
  lookIfDue();
  return gone_ && keys_.empty();
}

void LinuxKeyboard::mute() {
  muted_ = true;
  keys_.clear();
  hotKeys_ = 0;
  decoder_ = KeyDecoder();
}

void LinuxKeyboard::lookIfDue() {
  const std::int64_t now = now_();
  if (lookedAtMillis_ && now - *lookedAtMillis_ < kLookMillis) return;
  readAvailable();
  lookedAtMillis_ = now;
}

// Never blocks: the descriptor is shared with the console (and perhaps the
// shell that started the door), so it stays in blocking mode and is read
// only when poll says bytes wait.
void LinuxKeyboard::readAvailable() {
  for (int look = 0; look < kReadsPerLook && reading(); ++look) {
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if ((entry.revents & POLLIN) == 0) {
      gone_ = true;
      return;
    }
    char bytes[256];
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      // End of input or a hang-up: the terminal is gone, and polling it
      // would only spin.
      gone_ = true;
      return;
    }
    lastByteMillis_ = now_();
    hotKeyQuietUntil_ = kNoMoment;
    for (const Key& key : decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)))) {
      queue(key);
    }
    if (static_cast<std::size_t>(got) < sizeof bytes) return;
  }
}

void LinuxKeyboard::expireHalfReadKey() {
  if (!decoder_.pending() || now_() - lastByteMillis_ < kSequenceWaitMillis) return;
  for (const Key& key : decoder_.expire()) queue(key);
}

void LinuxKeyboard::queue(const Key& key) {
  switch (key.kind) {
    case Key::Kind::kHotKey:
      if (hotKeys_ < static_cast<int>(kQueuedKeys)) ++hotKeys_;
      return;
    case Key::Kind::kCharacter:
      if (keys_.size() < kQueuedKeys) keys_.emplace_back(1, static_cast<char>(key.code));
      return;
    case Key::Kind::kScanCode:
      if (keys_.size() < kQueuedKeys) keys_.push_back({'\0', static_cast<char>(key.code)});
      return;
  }
}

}  // namespace door
