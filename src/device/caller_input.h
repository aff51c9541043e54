#pragma once

#include <cstddef>
#include <string>

namespace door {

// Turns the bytes the caller sends into the keys the line editor takes,
// one byte at a time, so that a sequence split across reads comes whole:
//  - A control sequence (ESC [, parameters, a final byte; ESC O and one
//    byte; the Linux console's ESC [ [ and a letter) is dropped whole: the
//    arrows, function keys, Home and End give nothing. A byte that cannot
//    stand in one (a control code, DEL, a byte above 127) ends it and is
//    taken afresh, so Enter inside a broken sequence still ends the line; a
//    sequence that has not ended after kLongestSequence bytes is dropped and
//    what follows is taken as typed. An ESC before anything else is dropped
//    and the byte after it taken as typed, as the editor ignores ESC.
//  - An LF that does not follow a CR is Enter (CR); one right after a CR
//    is dropped, so CR LF is one Enter. (CR NUL is one Enter as the editor
//    ignores NUL.)
//  - With utf8 (the caller's bytes as they came, not turned into code page
//    437 already), a well-formed UTF-8 sequence of two to four bytes is one
//    key: its code page 437 byte, or nothing where the code page lacks the
//    character or has it only as the glyph of a control code (♪ would be
//    Enter). A sequence is held only while it can still become well-formed;
//    the byte that shows it cannot is taken afresh and the bytes held before
//    it go on as code page 437, as does every byte that starts no sequence.
//    So at most three bytes are ever held, and a code page 437 caller's
//    typing is unchanged except where a byte from C2 to F4 is followed by
//    bytes from 80 to BF that together make a character.
class CallerInput {
 public:
  static constexpr std::size_t kLongestSequence = 32;

  // Takes one byte from the caller; its keys, if any, wait for take().
  void feed(char byte, bool utf8);
  bool ready() const { return !keys_.empty(); }
  // The next key (ready() must be true).
  char take();

 private:
  enum class State { kPlain, kUtf8, kEscape, kSequence, kBracketed, kSingleShift };

  void plain(unsigned char code, bool utf8, bool afterCr);
  void inUtf8(unsigned char code, bool utf8);
  // Whether the byte went into the sequence being dropped.
  bool inSequence(unsigned char code);

  State state_ = State::kPlain;
  std::string held_;        // a UTF-8 sequence begun, at most three bytes
  std::size_t length_ = 0;  // bytes of the control sequence so far
  bool afterCr_ = false;
  std::string keys_;  // at most four: three bytes let go and one more
};

}  // namespace door
