#include "device/caller_input.h"

#include <gtest/gtest.h>

#include <string>

namespace door {
namespace {

struct Case {
  std::string bytes;
  std::string keys;
};

// Fed one byte at a time, as a line slow enough to split every sequence
// would give them.
std::string keysOf(const std::string& bytes, bool utf8) {
  CallerInput input;
  std::string keys;
  for (const char byte : bytes) {
    input.feed(byte, utf8);
    while (input.ready()) keys += input.take();
  }
  return keys;
}

template <std::size_t N>
void expectKeys(const Case (&cases)[N], bool utf8) {
  for (const Case& c : cases) {
    EXPECT_EQ(keysOf(c.bytes, utf8), c.keys)
        << "bytes " << ::testing::PrintToString(c.bytes) << (utf8 ? " as UTF-8" : "");
  }
}

TEST(CallerInputTest, ControlSequencesAreDroppedWhole) {
  const Case cases[] = {
      {"a\x1b[Ab", "ab"},                                 // up
      {"\x1b[D\x1b[C\x1b[B", ""},                         // left, right, down
      {"x\x1b[1;5Dy", "xy"},                              // Ctrl+left
      {"\x1bOA\x1bOP\x1bOw", ""},                         // application cursor, F1, keypad 7
      {"\x1bO2P.", "."},                                  // Shift+F1, old xterm
      {"\x1b[19~\x1b[2~\x1b[H\x1b[F\x1b[1~\x1b[4~", ""},  // F8, Insert, Home, End
      {"\x1b[[A\x1b[[E!", "!"},                           // Linux console F1, F5
      {"\x1b[7$\x1b[a", ""},                              // rxvt Shift+Home, Shift+up
      {"\x1b\x1b[A", ""},                                 // Alt+up
      {"\x1b[200~GAME.ZIP\x1b[201~", "GAME.ZIP"},         // a paste's brackets
      {"\x1b[<0;12;7M", ""},                              // a mouse report
  };
  expectKeys(cases, false);
  expectKeys(cases, true);
}

TEST(CallerInputTest, ALoneEscIsDroppedAndWhatFollowsTaken) {
  const Case cases[] = {
      {"\x1b", ""},
      {"\x1bx", "x"},
      {"\x1b\r", "\r"},
      {"a\x1b\x1b"
       "b",
       "ab"},
      {"\x1b\x7f", "\x7f"},
  };
  expectKeys(cases, false);
}

// A byte that cannot stand in a sequence ends it and counts; a sequence
// that never ends is given up after 32 bytes.
TEST(CallerInputTest, ABrokenOrEndlessSequenceLetsTheLineGoOn) {
  const Case cases[] = {
      {"\x1b[12\rA", "\rA"},
      {"\x1b[1\x7f"
       "a",
       "\x7f"
       "a"},
      {"\x1b[1\x1b[Ab", "b"},
      {"\x1bO\r", "\r"},
      {"\x1b[[1", "1"},
      {"\x1b[" + std::string(30, '1') + "23", "23"},
      {"\x1b[" + std::string(29, '1') + "A2", "2"},
      {"\x1bO" + std::string(40, '5'), std::string(10, '5')},
  };
  expectKeys(cases, false);
}

TEST(CallerInputTest, AnLfNotAfterACrIsEnter) {
  const Case cases[] = {
      {"3\n", "3\r"},
      {"3\r\n", "3\r"},
      {"3\r" + std::string(1, '\0'), "3\r" + std::string(1, '\0')},
      {"\n\n", "\r\r"},
      {"\r\n\r\n", "\r\r"},
      {"\r\r\n", "\r\r"},
      {"\n\r", "\r\r"},
      {"\x1b[A\n", "\r"},
  };
  expectKeys(cases, false);
  expectKeys(cases, true);
}

TEST(CallerInputTest, Utf8CharactersAreOneKeyEach) {
  const Case cases[] = {
      {"Bob\xE2\x80\x99s", "Bobs"},  // ’: not in the code page
      {"\xC3\x87"
       "a",
       "\x80"
       "a"},                                     // Ç
      {"\xC3\xA9", "\x82"},                      // é
      {"\xE2\x94\x80\xE2\x95\x90", "\xC4\xCD"},  // ─ ═
      {"\xF0\x9F\x98\x80!", "!"},                // an emoji
      {"\xE2\x99\xAA\xE2\x8C\x82", ""},          // ♪ ⌂: glyphs of CR and DEL
      {"\xC3", ""},                              // still waiting for its rest
      {"\xC3\r", "\xC3\r"},                      // cut off by Enter
      {"\xE2\x80"
       "A",
       "\xE2\x80"
       "A"},                                     // cut off by a letter
      {"\xE2\x80\xC3\x87", "\xE2\x80\x80"},      // cut off by the next character
      {"\xC0\xAF\x80\xFF", "\xC0\xAF\x80\xFF"},  // no sequence begins with these
      {"\xED\xA0\x80", "\xED\xA0\x80"},          // a surrogate is no character
      {"\xC3\x1b[A\x87", "\xC3\x87"},            // cut off by an arrow key
  };
  expectKeys(cases, true);
}

// The bytes of a caller whose terminal speaks code page 437, or of a link
// that turned UTF-8 into it already, go through as they came.
TEST(CallerInputTest, WithoutUtf8HighBytesAreCodePage437) {
  const Case cases[] = {
      {"\xE2\x80\x99", "\xE2\x80\x99"},
      {"\xC3\x87", "\xC3\x87"},
      {"\x80\x81\xC4", "\x80\x81\xC4"},
  };
  expectKeys(cases, false);
}

}  // namespace
}  // namespace door
