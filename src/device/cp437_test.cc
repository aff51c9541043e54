#include "device/cp437.h"

#include <gtest/gtest.h>

namespace door {
namespace {

TEST(Cp437Test, EveryByteRoundTripsThroughUtf8) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(cp437FromUtf8(utf8FromCp437(one)), one) << "byte " << byte;
  }
}

TEST(Cp437Test, GlyphsOfControlAndBoxBytes) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
  };
  for (const Case& c :
       {Case{0x1B, U'\u2190'}, Case{0x07, U'\u2022'}, Case{0xC9, U'\u2554'}, Case{0xB1, U'\u2592'},
        Case{0xDB, U'\u2588'}, Case{0x7F, U'\u2302'}, Case{'A', U'A'}}) {
    EXPECT_EQ(unicodeFromCp437(c.byte), c.glyph) << int(c.byte);
  }
}

TEST(Cp437Test, Utf8WithoutCp437EquivalentOrMalformedIsDropped) {
  EXPECT_EQ(cp437FromUtf8("a\xE2\x82\xAC"
                          "b"),
            "ab");  // euro sign
  EXPECT_EQ(cp437FromUtf8("a\xC3"
                          "b"),
            "ab");                                            // cut sequence
  EXPECT_EQ(cp437FromUtf8("\xC3\xA9"), std::string("\x82"));  // é
  EXPECT_EQ(cp437FromUtf8("\xE2\x95"), "");                   // cut at the end
}

}  // namespace
}  // namespace door
