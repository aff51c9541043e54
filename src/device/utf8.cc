#include "device/utf8.h"

#include <algorithm>

namespace door {
namespace {

constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xBF;

// The well-formed sequences: a lead byte, the range of the byte after it
// (narrower after E0, ED, F0 and F4, which keeps out overlong forms,
// surrogates and values past U+10FFFF) and continuation bytes after that.
struct Lead {
  std::size_t length = 0;  // 0: no character begins with this byte
  unsigned char secondLow = kContinuationLow;
  unsigned char secondHigh = kContinuationHigh;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1};
  if (byte < 0xC2) return {};
  if (byte < 0xE0) return {2};
  if (byte == 0xE0) return {3, 0xA0};
  if (byte == 0xED) return {3, kContinuationLow, 0x9F};
  if (byte < 0xF0) return {3};
  if (byte == 0xF0) return {4, 0x90};
  if (byte < 0xF4) return {4};
  if (byte == 0xF4) return {4, kContinuationLow, 0x8F};
  return {};
}

}  // namespace

Utf8Character decodeUtf8(std::string_view bytes) {
  using Kind = Utf8Character::Kind;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const Lead lead = leadOf(first);
  if (lead.length == 0) return {Kind::kInvalid, 1};
  if (lead.length == 1) return {Kind::kCharacter, 1, first};
  char32_t character = first & (0x7F >> lead.length);
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i == bytes.size()) return {Kind::kIncomplete, i};
    const auto next = static_cast<unsigned char>(bytes[i]);
    const unsigned char low = i == 1 ? lead.secondLow : kContinuationLow;
    const unsigned char high = i == 1 ? lead.secondHigh : kContinuationHigh;
    if (next < low || next > high) return {Kind::kInvalid, i};
    character = (character << 6) | (next & 0x3F);
  }
  return {Kind::kCharacter, lead.length, character};
}

std::size_t incompleteUtf8Tail(std::string_view bytes) {
  // A character is at most four bytes long, so its start is among the last
  // three bytes.
  const std::size_t look = std::min<std::size_t>(bytes.size(), 3);
  for (std::size_t back = look; back >= 1; --back) {
    const std::string_view tail = bytes.substr(bytes.size() - back);
    const Utf8Character c = decodeUtf8(tail);
    if (c.kind == Utf8Character::Kind::kIncomplete && c.length == back) return back;
  }
  return 0;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace door
