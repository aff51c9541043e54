#include "device/key_decoder.h"

#include <optional>

#include "device/cp437.h"
#include "device/escape_bytes.h"
#include "device/utf8.h"

namespace door {
namespace {

constexpr unsigned char kEsc = 0x1B;
// No key's sequence is longer; anything longer is dropped.
constexpr std::size_t kLongestSequence = 32;

// PC scan codes of the keys without a character.
enum ScanCode : unsigned char {
  kCtrlAt = 0x03,
  kShiftTab = 0x0F,
  kF1 = 0x3B,
  kHome = 0x47,
  kUp = 0x48,
  kPageUp = 0x49,
  kLeft = 0x4B,
  kCentre = 0x4C,
  kRight = 0x4D,
  kEnd = 0x4F,
  kDown = 0x50,
  kPageDown = 0x51,
  kInsert = 0x52,
  kDelete = 0x53,
  kShiftF1 = 0x54,
  kF11 = 0x85,
  kF12 = 0x86,
};

// What the start of the pending bytes makes: a key, nothing (bytes dropped)
// or not yet enough to tell.
struct Parsed {
  bool complete = false;
  std::size_t used = 0;
  std::optional<Key> key;
  bool tooLong = false;  // the rest of the sequence is still to come
};

Parsed incomplete() {
  return {};
}
Parsed dropped(std::size_t used) {
  return {true, used, std::nullopt};
}
Parsed made(std::size_t used, std::optional<Key> key) {
  return {true, used, key};
}

bool onlyNumbers(std::string_view parameters) {
  return parameters.find_first_not_of("0123456789;") == std::string_view::npos;
}

int firstNumber(std::string_view parameters) {
  int number = 0;
  for (char digit : parameters) {
    if (digit < '0' || digit > '9' || number > 1000) break;
    number = number * 10 + (digit - '0');
  }
  return number;
}

// Keys of the form ESC [ n ~ (xterm, the Linux console; rxvt also ends them
// with ^, @ or $ for Ctrl and Shift). F8 is 19, and the Linux console and
// rxvt send Shift+F8 as F20, 34. Modifiers keep the key's own scan code.
std::optional<Key> numberedKey(int number) {
  if (number == 19 || number == 34) return Key::hotKey();
  switch (number) {
    case 1:
    case 7:
      return Key::scanCode(kHome);
    case 2:
      return Key::scanCode(kInsert);
    case 3:
      return Key::scanCode(kDelete);
    case 4:
    case 8:
      return Key::scanCode(kEnd);
    case 5:
      return Key::scanCode(kPageUp);
    case 6:
      return Key::scanCode(kPageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Key::scanCode(kF1 + (number - 11));
    case 17:
    case 18:
      return Key::scanCode(kF1 + 5 + (number - 17));
    case 20:
    case 21:
      return Key::scanCode(kF1 + 8 + (number - 20));
    case 23:
      return Key::scanCode(kF11);
    case 24:
      return Key::scanCode(kF12);
    // Shift+F1 to Shift+F7 on the Linux console (F13 to F19).
    case 25:
    case 26:
      return Key::scanCode(kShiftF1 + (number - 25));
    case 28:
    case 29:
      return Key::scanCode(kShiftF1 + 2 + (number - 28));
    case 31:
    case 32:
    case 33:
      return Key::scanCode(kShiftF1 + 4 + (number - 31));
    default:
      return std::nullopt;
  }
}

// Keys named by the final letter (arrows, Home, End, F1 to F4), as in
// ESC [ A, ESC [ 1 ; 5 A and ESC O P.
std::optional<Key> letterKey(unsigned char final) {
  switch (final) {
    case 'A':
    case 'a':
      return Key::scanCode(kUp);
    case 'B':
    case 'b':
      return Key::scanCode(kDown);
    case 'C':
    case 'c':
      return Key::scanCode(kRight);
    case 'D':
    case 'd':
      return Key::scanCode(kLeft);
    case 'E':
    case 'G':
      return Key::scanCode(kCentre);
    case 'F':
      return Key::scanCode(kEnd);
    case 'H':
      return Key::scanCode(kHome);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key::scanCode(kF1 + (final - 'P'));
    case 'Z':
      return Key::scanCode(kShiftTab);
    default:
      return std::nullopt;
  }
}

std::optional<Key> controlSequenceKey(std::string_view parameters, unsigned char final) {
  if (!onlyNumbers(parameters)) return std::nullopt;
  if (final == '~' || final == '^' || final == '@' || final == '$') {
    return numberedKey(firstNumber(parameters));
  }
  return letterKey(final);
}

// ESC [ was read; `start` is the first byte after it.
Parsed parseControlSequence(std::string_view bytes, std::size_t start) {
  if (start == bytes.size()) return incomplete();
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (bytes[start] == '[') {
    if (start + 1 == bytes.size()) return incomplete();
    const unsigned char letter = bytes[start + 1];
    if (letter >= 'A' && letter <= 'E') return made(start + 2, Key::scanCode(kF1 + (letter - 'A')));
    return dropped(start + 2);
  }
  std::size_t end = start;
  while (end < bytes.size() && isSequenceParameter(bytes[end])) ++end;
  while (end < bytes.size() && isSequenceIntermediate(bytes[end])) ++end;
  if (end == bytes.size()) {
    return end > kLongestSequence ? Parsed{true, end, std::nullopt, true} : incomplete();
  }
  const unsigned char final = bytes[end];
  // A byte that cannot stand here ends the broken sequence and counts anew.
  if (!isSequenceFinal(final)) return dropped(end);
  return made(end + 1, controlSequenceKey(bytes.substr(start, end - start), final));
}

// ESC O was read (cursor keys in application mode, F1 to F4).
Parsed parseSingleShift(std::string_view bytes, std::size_t start) {
  std::size_t end = start;
  while (end < bytes.size() && end - start < kLongestSequence && isSequenceParameter(bytes[end]))
    ++end;
  if (end == bytes.size()) return incomplete();
  const unsigned char final = bytes[end];
  if (!isSequenceLetter(final)) return dropped(end);
  return made(end + 1, letterKey(final));
}

Parsed parseEscape(std::string_view bytes) {
  if (bytes.size() == 1) return incomplete();
  const unsigned char second = bytes[1];
  if (second == '[') return parseControlSequence(bytes, 2);
  if (second == 'O') return parseSingleShift(bytes, 2);
  if (second == kEsc) {
    // Alt with a key that sends a sequence: ESC ESC [ 1 9 ~ is Alt+F8.
    if (bytes.size() == 2) return incomplete();
    if (bytes[2] != '[' && bytes[2] != 'O') return made(1, Key::character(kEsc));
    const Parsed inner = parseEscape(bytes.substr(1));
    if (!inner.complete) return inner;
    return made(inner.used + 1, inner.key);
  }
  // Alt with a character key has no character of its own.
  if (second >= 0x20 && second < 0x7F) return dropped(2);
  return made(1, Key::character(kEsc));
}

Parsed parseUtf8(std::string_view bytes) {
  const Utf8Character c = decodeUtf8(bytes);
  if (c.kind == Utf8Character::Kind::kIncomplete) return incomplete();
  if (c.kind == Utf8Character::Kind::kInvalid) return dropped(c.length);
  // Glyphs of the control codes (♪ is 13) would act as Enter or erase.
  const std::optional<unsigned char> byte = cp437FromUnicode(c.character);
  if (!byte || *byte < 0x20) return dropped(c.length);
  return made(c.length, Key::character(*byte));
}

Parsed parseKey(std::string_view bytes) {
  const unsigned char first = bytes[0];
  if (first == kEsc) return parseEscape(bytes);
  if (first == 0x7F || first == 0x08) return made(1, Key::character(0x08));
  if (first == 0) return made(1, Key::scanCode(kCtrlAt));
  if (first < 0x80) return made(1, Key::character(first));
  return parseUtf8(bytes);
}

}  // namespace

std::vector<Key> KeyDecoder::feed(std::string_view bytes) {
  std::vector<Key> keys;
  for (char byte : bytes) {
    if (skippedRest(static_cast<unsigned char>(byte))) continue;
    pending_ += byte;
    takeKeys(keys);
  }
  return keys;
}

void KeyDecoder::takeKeys(std::vector<Key>& keys) {
  while (!pending_.empty()) {
    const Parsed parsed = parseKey(pending_);
    if (!parsed.complete) return;
    if (parsed.key) keys.push_back(*parsed.key);
    pending_.erase(0, parsed.used);
    skipping_ = parsed.tooLong;
  }
}

// The rest of a sequence too long for any key goes the way of its start,
// up to and with its final byte.
bool KeyDecoder::skippedRest(unsigned char byte) {
  if (!skipping_) return false;
  if (isSequenceParameter(byte) || isSequenceIntermediate(byte)) return true;
  skipping_ = false;
  return isSequenceFinal(byte);
}

std::vector<Key> KeyDecoder::expire() {
  std::vector<Key> keys;
  if (pending_.find_first_not_of('\x1b') == std::string::npos) {
    keys.assign(pending_.size(), Key::character(kEsc));
  }
  pending_.clear();
  skipping_ = false;
  return keys;
}

}  // namespace door
