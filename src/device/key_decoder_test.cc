#include "device/key_decoder.h"

#include <gtest/gtest.h>

namespace door {
namespace {

const Key kHot = Key::hotKey();
Key ch(unsigned char code) {
  return Key::character(code);
}
Key scan(unsigned char code) {
  return Key::scanCode(code);
}

std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += key.kind == Key::Kind::kHotKey     ? "hot"
            : key.kind == Key::Kind::kScanCode ? "scan:" + std::to_string(key.code)
                                               : "char:" + std::to_string(key.code);
    text += ' ';
  }
  return text;
}

struct Case {
  std::string bytes;
  std::vector<Key> keys;
};

void expectKeys(const Case& c) {
  KeyDecoder decoder;
  std::vector<Key> keys = decoder.feed(c.bytes);
  for (const Key& key : decoder.expire()) keys.push_back(key);
  EXPECT_EQ(describe(keys), describe(c.keys)) << "bytes: " << ::testing::PrintToString(c.bytes);
}

TEST(KeyDecoderTest, F8InEveryFormIsTheHotKey) {
  const Case cases[] = {
      {"\x1b[19~", {kHot}},      // xterm, the Linux console
      {"\x1b[19;2~", {kHot}},    // xterm Shift
      {"\x1b[19;5~", {kHot}},    // xterm Ctrl
      {"\x1b[19;3~", {kHot}},    // xterm Alt
      {"\x1b[19;8~", {kHot}},    // xterm Shift+Ctrl+Alt
      {"\x1b[34~", {kHot}},      // Linux console and rxvt Shift (F20)
      {"\x1b[19^", {kHot}},      // rxvt Ctrl
      {"\x1b[34^", {kHot}},      // rxvt Shift+Ctrl
      {"\x1b[19@", {kHot}},      // rxvt Ctrl+Shift
      {"\x1b\x1b[19~", {kHot}},  // Alt as an ESC prefix
      {"a\x1b[19~b", {ch('a'), kHot, ch('b')}},
  };
  for (const Case& c : cases) expectKeys(c);
}

TEST(KeyDecoderTest, CharactersAndTheEraseKey) {
  const Case cases[] = {
      {"aZ9 ;", {ch('a'), ch('Z'), ch('9'), ch(' '), ch(';')}},
      {"\x7f", {ch(8)}},
      {"\x08", {ch(8)}},
      {"\r", {ch(13)}},
      {"\n", {ch(10)}},
      {"\t\x03\x07", {ch(9), ch(3), ch(7)}},
      {std::string(1, '\0'), {scan(0x03)}},
      {"\xc3\xa9", {ch(0x82)}},                            // é
      {"\xc3\x87\xc3\xbc", {ch(0x80), ch(0x81)}},          // Çü
      {"\xe2\x96\x91\xe2\x94\x80", {ch(0xB0), ch(0xC4)}},  // ░─
      {"\xe2\x8c\x82", {ch(0x7F)}},                        // ⌂ is an ordinary character
      {"\xe2\x82\xac", {}},                                // € is not in the code page
      {"\xf0\x9f\x98\x80x", {ch('x')}},                    // nor is an emoji
      {"\xe2\x99\xaa", {}},                                // ♪ would be Enter (13)
      {"\xe2\x98\xba", {}},                                // ☺ would be code 1
  };
  for (const Case& c : cases) expectKeys(c);
}

TEST(KeyDecoderTest, MalformedUtf8IsDropped) {
  const Case cases[] = {
      {"\x80x", {ch('x')}},  // stray continuation
      {"\xc3x", {ch('x')}},  // lead without its continuation
      {"\xe2\x82x", {ch('x')}},
      {"\xc0\xa9x", {ch('x')}},          // overlong
      {"\xe0\x80\xa9x", {ch('x')}},      // overlong
      {"\xed\xa0\x80x", {ch('x')}},      // surrogate
      {"\xf5\x80\x80\x80x", {ch('x')}},  // beyond Unicode
      {"\xff\xfex", {ch('x')}},
      {"\xc3", {}},  // cut off at the end
  };
  for (const Case& c : cases) expectKeys(c);
}

TEST(KeyDecoderTest, KeysWithoutACharacterGiveTheirScanCode) {
  const Case cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {scan(0x48), scan(0x50), scan(0x4D), scan(0x4B)}},
      {"\x1bOA\x1bOD", {scan(0x48), scan(0x4B)}},  // application cursor keys
      {"\x1b[1;5A", {scan(0x48)}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {scan(0x47), scan(0x4F), scan(0x47), scan(0x4F)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {scan(0x52), scan(0x53), scan(0x49), scan(0x51)}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {scan(0x3B), scan(0x3C), scan(0x3D), scan(0x3E)}},
      {"\x1b[[A\x1b[[E", {scan(0x3B), scan(0x3F)}},  // Linux console F1, F5
      {"\x1b[11~\x1b[15~", {scan(0x3B), scan(0x3F)}},
      {"\x1b[17~\x1b[18~\x1b[20~\x1b[21~", {scan(0x40), scan(0x41), scan(0x43), scan(0x44)}},
      {"\x1b[23~\x1b[24~", {scan(0x85), scan(0x86)}},
      {"\x1b[25~\x1b[33~", {scan(0x54), scan(0x5A)}},  // Linux console Shift+F1, Shift+F7
      {"\x1b[1;2P", {scan(0x3B)}},
      {"\x1b[Z", {scan(0x0F)}},
      {"\x1b[G", {scan(0x4C)}},
  };
  for (const Case& c : cases) expectKeys(c);
}

TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  const Case cases[] = {
      {"\x1b[99~x", {ch('x')}},
      {"\x1b[200~x", {ch('x')}},
      {"\x1b[?1;2cx", {ch('x')}},
      {"\x1b[27;5;13~x", {ch('x')}},
      {"\x1bOzx", {ch('x')}},
      {"\x1b[[Zx", {ch('x')}},
      {"\x1bxy", {ch('y')}},  // Alt+x
      {"\x1b[" + std::string(40, '1') + "~x", {ch('x')}},
      {"\x1b[1\rx", {ch(13), ch('x')}},  // broken off by a control byte
  };
  for (const Case& c : cases) expectKeys(c);
}

TEST(KeyDecoderTest, LoneEscapeIsTheEscKeyOnceNothingFollows) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b").empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.expire(), std::vector<Key>{ch(27)});
  EXPECT_FALSE(decoder.pending());

  EXPECT_EQ(decoder.feed("\x1b\x1b"
                         "a"),
            (std::vector<Key>{ch(27)}));
  EXPECT_FALSE(decoder.pending());

  EXPECT_EQ(decoder.feed("\x1b\r"), (std::vector<Key>{ch(27), ch(13)}));

  EXPECT_TRUE(decoder.feed("\x1b\x1b").empty());
  EXPECT_EQ(decoder.expire(), (std::vector<Key>{ch(27), ch(27)}));

  // Half a sequence that never finishes is no key at all.
  EXPECT_TRUE(decoder.feed("\x1b[1").empty());
  EXPECT_TRUE(decoder.expire().empty());
  EXPECT_EQ(decoder.feed("1"), std::vector<Key>{ch('1')});
}

TEST(KeyDecoderTest, SequencesSplitAcrossReads) {
  const std::vector<std::string> inputs = {"\x1b[19;5~", "\x1b\x1b[19~", "\x1b[[B", "\xe2\x96\x91",
                                           "\x1bOP"};
  const std::vector<std::vector<Key>> expected = {
      {kHot}, {kHot}, {scan(0x3C)}, {ch(0xB0)}, {scan(0x3B)}};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    for (std::size_t cut = 1; cut < inputs[i].size(); ++cut) {
      KeyDecoder decoder;
      std::vector<Key> keys = decoder.feed(inputs[i].substr(0, cut));
      EXPECT_TRUE(keys.empty());
      EXPECT_TRUE(decoder.pending());
      for (const Key& key : decoder.feed(inputs[i].substr(cut))) keys.push_back(key);
      EXPECT_EQ(describe(keys), describe(expected[i])) << i << " cut at " << cut;
      EXPECT_FALSE(decoder.pending());
    }
  }
}

}  // namespace
}  // namespace door
