#include "device/caller_input.h"

#include <optional>
#include <string_view>

#include "device/cp437.h"
#include "device/escape_bytes.h"
#include "device/utf8.h"

namespace door {
namespace {

constexpr unsigned char kLf = 10;
constexpr unsigned char kCr = 13;
constexpr unsigned char kEsc = 27;

// What may stand between ESC [ and the final byte.
bool isInside(unsigned char byte) {
  return isSequenceParameter(byte) || isSequenceIntermediate(byte);
}

}  // namespace

void CallerInput::feed(char byte, bool utf8) {
  const auto code = static_cast<unsigned char>(byte);
  const bool afterCr = afterCr_;
  afterCr_ = code == kCr;
  switch (state_) {
    case State::kPlain:
      break;
    case State::kUtf8:
      return inUtf8(code, utf8);
    default:
      if (inSequence(code)) return;
      break;
  }
  plain(code, utf8, afterCr);
}

char CallerInput::take() {
  const char key = keys_.front();
  keys_.erase(0, 1);
  return key;
}

void CallerInput::plain(unsigned char code, bool utf8, bool afterCr) {
  if (code == kEsc) {
    state_ = State::kEscape;
    length_ = 1;
    return;
  }
  if (code == kLf) {
    if (!afterCr) keys_ += static_cast<char>(kCr);
    return;
  }
  const char byte = static_cast<char>(code);
  if (utf8 && code >= 0x80 &&
      decodeUtf8(std::string_view(&byte, 1)).kind == Utf8Character::Kind::kIncomplete) {
    held_.assign(1, byte);
    state_ = State::kUtf8;
    return;
  }
  keys_ += byte;
}

void CallerInput::inUtf8(unsigned char code, bool utf8) {
  held_ += static_cast<char>(code);
  const Utf8Character c = decodeUtf8(held_);
  if (c.kind == Utf8Character::Kind::kIncomplete) return;
  state_ = State::kPlain;
  if (c.kind == Utf8Character::Kind::kCharacter) {
    const std::optional<unsigned char> cp437 = cp437FromUnicode(c.character);
    if (cp437 && *cp437 >= 0x20 && *cp437 != 0x7F) keys_ += static_cast<char>(*cp437);
    held_.clear();
    return;
  }
  // What was held so far could have begun a character; this byte shows it
  // does not, so those bytes are code page 437 and this one starts afresh.
  keys_.append(held_, 0, c.length);
  held_.clear();
  plain(code, utf8, false);
}

bool CallerInput::inSequence(unsigned char code) {
  const State state = state_;
  state_ = State::kPlain;
  switch (state) {
    case State::kEscape:
      if (code == '[') state_ = State::kSequence;
      if (code == 'O') state_ = State::kSingleShift;
      break;
    case State::kSequence:
      if (length_ == 2 && code == '[') {
        state_ = State::kBracketed;
        break;
      }
      if (isSequenceFinal(code)) return true;
      if (isInside(code)) state_ = State::kSequence;
      break;
    case State::kBracketed:
      return isSequenceLetter(code);
    case State::kSingleShift:
      if (isSequenceLetter(code)) return true;
      if (isSequenceParameter(code)) state_ = State::kSingleShift;
      break;
    default:
      break;
  }
  // A lone ESC is dropped and what follows it taken as typed; so is a
  // sequence that runs too long or meets a byte it cannot hold.
  if (state_ == State::kPlain) return false;
  if (++length_ == kLongestSequence) state_ = State::kPlain;
  return true;
}

}  // namespace door
