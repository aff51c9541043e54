#pragma once

#include <cstdint>
#include <string>

#include "platform/pollable.h"

namespace door {

// The operator's keyboard.
class Keyboard : public Pollable {
 public:
  // One key without waiting: empty for none, one character, or two
  // characters (code 0, then the scan code) for a key without a character.
  virtual std::string readKey() = 0;
  // Takes one F8 press (alone or with Shift, Ctrl or Alt) made since the last
  // call, if any. F8 never reaches readKey.
  virtual bool takeHotKey() = 0;
  // Forgets every F8 press made until now, those still waiting on the
  // terminal included; other keys stay.
  virtual void dropHotKeys() = 0;
  // A moment (steady milliseconds, as Clock::steadyMillis counts them) the
  // keyboard keeps up to date: until it, takeHotKey answers false without
  // looking, so the call may be left out. Null when the keyboard keeps none.
  virtual const std::int64_t* hotKeyQuietUntil() const { return nullptr; }
  // The door knows whose keys these are (the caller may share the
  // operator's terminal): from now on the keyboard may be read. Keys pressed
  // before wait for this.
  virtual void startReading() {}
  // True once no key can ever come again and every key read before has
  // been taken: the keyboard's input has come to its end (/dev/null, a pipe
  // whose writer closed) or its terminal hung up.
  // Never true before startReading, nor for the caller's terminal.
  virtual bool inputEnded() { return false; }
};

}  // namespace door
