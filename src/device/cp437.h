#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace door {

// The Unicode character a code page 437 byte shows as (0 shows as a blank).
char32_t unicodeFromCp437(unsigned char byte);
// The code page 437 byte for a Unicode character, if the code page has it.
std::optional<unsigned char> cp437FromUnicode(char32_t character);

// A code page 437 text as UTF-8, every byte by its glyph.
std::string utf8FromCp437(std::string_view text);
// A UTF-8 text in code page 437; characters the code page lacks, invalid
// bytes (decodeUtf8) and a character cut off at the end are dropped.
std::string cp437FromUtf8(std::string_view text);

}  // namespace door
