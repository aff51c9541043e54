#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>

#include "device/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/monotonic_millis.h"

namespace door {

// Keys from the operator's terminal, decoded; F8 becomes the hot key. A
// descriptor that is no terminal never has a key.
class LinuxKeyboard : public Keyboard {
 public:
  // A PC keyboard buffer holds this many keys; more are dropped.
  static constexpr std::size_t kQueuedKeys = 32;
  // A terminal sends a key's sequence in one go; an ESC with nothing after
  // it for this long was the Esc key.
  static constexpr std::int64_t kSequenceWaitMillis = 50;
  // The door asks for keys and the hot key at every step, thousands of
  // times a second during long output; the terminal is looked at this often
  // then, and at once when a wait saw it has input.
  static constexpr std::int64_t kLookMillis = 20;

  explicit LinuxKeyboard(int fd, MillisSource now = {});
  ~LinuxKeyboard() override;  // gives the terminal's input settings back
  LinuxKeyboard(const LinuxKeyboard&) = delete;
  LinuxKeyboard& operator=(const LinuxKeyboard&) = delete;

  std::string readKey() override;
  bool takeHotKey() override;
  void dropHotKeys() override;
  const std::int64_t* hotKeyQuietUntil() const override { return &hotKeyQuietUntil_; }
  int pollDescriptor() const override;
  bool hasBufferedInput() const override;
  int pollTimeoutMillis() const override;
  void beforeWait() override;
  void afterWait(bool inputShown) override;
  // Until then nothing is read: the terminal may turn out to be the caller's.
  void startReading() override {
    started_ = true;
    lookedAtMillis_.reset();
    hotKeyQuietUntil_ = std::numeric_limits<std::int64_t>::min();
  }
  bool inputEnded() override;
  // From now on no key is read (the caller is on this terminal).
  void mute();

 private:
  void lookIfDue();
  void readAvailable();
  void expireHalfReadKey();
  void queue(const Key& key);
  bool reading() const { return isTerminal_ && started_ && !muted_ && !gone_; }

  int fd_;
  MillisSource now_;
  bool isTerminal_ = false;
  bool started_ = false;
  bool muted_ = false;
  bool gone_ = false;             // the terminal hung up
  std::optional<termios> found_;  // set only when the settings were changed
  KeyDecoder decoder_;
  std::int64_t lastByteMillis_ = 0;
  std::deque<std::string> keys_;
  int hotKeys_ = 0;
  // Whether the door asked for keys and hot keys since it last waited: only
  // then does a queued one keep the next wait from blocking.
  bool polledSinceWait_ = false;
  bool tookSinceWait_ = false;
  bool wantsKeys_ = false;
  bool wantsHotKeys_ = false;
  // When the terminal was last looked at; unset when it is to be looked at
  // next time.
  std::optional<std::int64_t> lookedAtMillis_;
  // Until the next look is due, when nothing waits and the door has taken
  // hot keys since its last wait (so the next wait watches for them);
  // ended by every byte read and by every wait.
  std::int64_t hotKeyQuietUntil_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace door
