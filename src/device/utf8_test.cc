#include "device/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "device/cp437.h"
#include "device/key_decoder.h"

namespace door {
namespace {

using Kind = Utf8Character::Kind;

TEST(Utf8Test, FirstCharacterOfTheBytes) {
  struct Case {
    std::string bytes;
    Kind kind;
    std::size_t length;
    char32_t character = 0;
  };
  const Case cases[] = {
      {"A", Kind::kCharacter, 1, U'A'},
      {"\x7F", Kind::kCharacter, 1, U'\x7F'},
      {"\xC2\x80", Kind::kCharacter, 2, U'\u0080'},
      {"\xC3\xA9x", Kind::kCharacter, 2, U'\u00E9'},
      {"\xDF\xBF", Kind::kCharacter, 2, U'\u07FF'},
      {"\xE0\xA0\x80", Kind::kCharacter, 3, U'\u0800'},
      {"\xE2\x96\x91", Kind::kCharacter, 3, U'\u2591'},
      {"\xED\x9F\xBF", Kind::kCharacter, 3, U'\uD7FF'},
      {"\xEE\x80\x80", Kind::kCharacter, 3, U'\uE000'},
      {"\xEF\xBF\xBF", Kind::kCharacter, 3, U'\uFFFF'},
      {"\xF0\x90\x80\x80", Kind::kCharacter, 4, U'\U00010000'},
      {"\xF4\x8F\xBF\xBF", Kind::kCharacter, 4, U'\U0010FFFF'},
      // Overlong forms.
      {"\xC0\x80", Kind::kInvalid, 1},
      {"\xC1\x81", Kind::kInvalid, 1},
      {"\xE0\x80\x80", Kind::kInvalid, 1},
      {"\xE0\x9F\xBF", Kind::kInvalid, 1},
      {"\xF0\x80\x80\x80", Kind::kInvalid, 1},
      {"\xF0\x8F\xBF\xBF", Kind::kInvalid, 1},
      // Surrogates, values past U+10FFFF, bytes that begin nothing.
      {"\xED\xA0\x80", Kind::kInvalid, 1},
      {"\xED\xBF\xBF", Kind::kInvalid, 1},
      {"\xF4\x90\x80\x80", Kind::kInvalid, 1},
      {"\xF5\x80\x80\x80", Kind::kInvalid, 1},
      {"\xFF", Kind::kInvalid, 1},
      {"\x80", Kind::kInvalid, 1},
      {"\xBF\xBF", Kind::kInvalid, 1},
      // Broken off by a byte that cannot continue: that byte starts afresh.
      {"\xC3\x41", Kind::kInvalid, 1},
      {"\xE2\x96\x41", Kind::kInvalid, 2},
      {"\xF0\x9F\x98\xC3", Kind::kInvalid, 3},
      // Not all there yet.
      {"\xC3", Kind::kIncomplete, 1},
      {"\xE2\x96", Kind::kIncomplete, 2},
      {"\xF0\x9F\x98", Kind::kIncomplete, 3},
  };
  for (const Case& c : cases) {
    const Utf8Character got = decodeUtf8(c.bytes);
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.length, c.length);
    if (c.kind == Kind::kCharacter) {
      EXPECT_EQ(got.character, c.character);
    }
  }
}

TEST(Utf8Test, EveryCharacterRoundTrips) {
  for (char32_t c : {U'\0', U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\u2591', U'\uFFFD',
                     U'\U00010000', U'\U0010FFFF'}) {
    std::string bytes;
    appendUtf8(bytes, c);
    const Utf8Character got = decodeUtf8(bytes);
    EXPECT_EQ(got.kind, Kind::kCharacter) << int(c);
    EXPECT_EQ(got.length, bytes.size()) << int(c);
    EXPECT_EQ(got.character, c);
  }
}

TEST(Utf8Test, IncompleteTailIsOnlyTheStartOfAValidCharacter) {
  struct Case {
    std::string bytes;
    std::size_t tail;
  };
  const Case cases[] = {
      {"", 0},          {"abc", 0},          {"a\xC3", 1},
      {"a\xE2\x96", 2}, {"\xF0\x9F\x98", 3}, {"a\xE2\x96\x91", 0},
      {"a\xC3\xA9", 0}, {"a\xC1", 0},  // begins no character
      {"a\xE0\x80", 0},                // overlong already
      {"a\xED\xA0", 0},                // a surrogate already
      {"\x96\x91", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(incompleteUtf8Tail(c.bytes), c.tail) << ::testing::PrintToString(c.bytes);
  }
}

// The door's readers of UTF-8 agree on what they drop.
TEST(Utf8Test, OverlongAndSurrogateFormsAreDroppedByEveryReader) {
  for (const std::string bad : {"\xC1\x81", "\xC0\xA9", "\xE0\x81\x81", "\xED\xA0\x80",
                                "\xF0\x80\x81\x81", "\xF4\x90\x80\x80"}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    EXPECT_EQ(cp437FromUtf8("x" + bad + "y"), "xy");
    KeyDecoder decoder;
    const std::vector<Key> keys = decoder.feed("x" + bad + "y");
    EXPECT_EQ(keys, (std::vector<Key>{Key::character('x'), Key::character('y')}));
    EXPECT_FALSE(decoder.pending());
  }
}

}  // namespace
}  // namespace door
