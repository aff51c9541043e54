#pragma once

namespace door {

// A device the door may block on while it waits for input or time.
class Pollable {
 public:
  virtual ~Pollable() = default;
  // The descriptor to poll for input, or -1 when there is none now. The
  // wait keeps it watched from one wait to the next: a device that closes
  // it and opens another reports -1 at a wait in between.
  virtual int pollDescriptor() const = 0;
  // True when input is already buffered, so waiting must not block.
  virtual bool hasBufferedInput() const = 0;
  // The longest the door may block before this device needs another look
  // (an escape sequence half read, say), or -1 for no limit.
  virtual int pollTimeoutMillis() const { return -1; }
  // Runs just before the door blocks (the caller's link flushes its output).
  virtual void beforeWait() {}
  // Runs when the wait is over: whether the descriptor showed input (or the
  // wait cannot tell), so a device need not look again when it did not.
  virtual void afterWait(bool inputShown) { (void)inputShown; }
};

}  // namespace door
