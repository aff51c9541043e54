#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace door {

// One key pressed at the operator's terminal, as the door sees it.
struct Key {
  enum class Kind { kCharacter, kScanCode, kHotKey };
  Kind kind;
  unsigned char code = 0;  // the code page 437 character, or the PC scan code

  static Key character(unsigned char code) { return {Kind::kCharacter, code}; }
  static Key scanCode(unsigned char code) { return {Kind::kScanCode, code}; }
  static Key hotKey() { return {Kind::kHotKey, 0}; }
  bool operator==(const Key&) const = default;
};

// Turns the bytes a terminal sends for its keys into keys: F8 in any of
// its forms becomes the hot key, the erase key 8, keys without a character
// their PC scan code, UTF-8 code page 437. A sequence or character split
// across reads continues with the next bytes.
class KeyDecoder {
 public:
  std::vector<Key> feed(std::string_view bytes);
  // True while a sequence or a character is half read.
  bool pending() const { return !pending_.empty(); }
  // No more bytes came in time: a lone ESC was the Esc key; anything else
  // half read is dropped.
  std::vector<Key> expire();

 private:
  void takeKeys(std::vector<Key>& keys);
  bool skippedRest(unsigned char byte);

  std::string pending_;  // bounded: a sequence longer than any key is dropped
  bool skipping_ = false;
};

}  // namespace door
