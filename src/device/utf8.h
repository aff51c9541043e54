#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace door {

// The character a UTF-8 text starts with. Only the shortest form of a
// character up to U+10FFFF counts: overlong forms, surrogates and bytes that
// begin no character are invalid. An invalid sequence ends at the first byte
// that cannot continue it; that byte starts afresh. The readers of UTF-8
// text drop invalid bytes; the caller's input without --utf8 takes them as
// code page 437 (CallerInput).
struct Utf8Character {
  enum class Kind {
    kCharacter,   // `character`, taking `length` bytes
    kInvalid,     // the first `length` bytes are dropped
    kIncomplete,  // the bytes begin a character whose rest has not come
  };
  Kind kind = Kind::kIncomplete;
  std::size_t length = 0;
  char32_t character = 0;
};

// The character at the start of bytes (not empty).
Utf8Character decodeUtf8(std::string_view bytes);
// How many bytes at the end begin a character still missing its rest.
std::size_t incompleteUtf8Tail(std::string_view bytes);
// Appends a character (up to U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t character);

}  // namespace door
