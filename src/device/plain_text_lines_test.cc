#include "device/plain_text_lines.h"

#include <gtest/gtest.h>

#include <functional>

namespace door {
namespace {

TEST(PlainTextLinesTest, WritesLinesAsTheyEnd) {
  struct Case {
    const char* name;
    std::function<void(PlainTextLines&)> write;
    std::string lines;
  };
  const Case cases[] = {
      {"line",
       [](PlainTextLines& p) {
         p.print("abc");
         p.endLine();
       },
       "abc\n"},
      {"empty line", [](PlainTextLines& p) { p.endLine(); }, "\n"},
      {"open line waits", [](PlainTextLines& p) { p.print("Your choice: "); }, ""},
      {"LF inside a text", [](PlainTextLines& p) { p.print("a\nb"); }, "a\n"},
      {"CR dropped", [](PlainTextLines& p) { p.print("a\rb\n"); }, "ab\n"},
      {"erase",
       [](PlainTextLines& p) {
         p.print(
             "ab\x1d \x1d"
             "c\n");
       },
       "ac\n"},
      {"erase on empty line",
       [](PlainTextLines& p) {
         p.print(
             "\x1d \x1d"
             "x\n");
       },
       "x\n"},
      {"glyphs", [](PlainTextLines& p) { p.print("\x1b[31m\xb0\x82\n"); }, "←[31m░é\n"},
      {"status line",
       [](PlainTextLines& p) {
         p.print("NAME");
         p.padTo(8);
         p.print("Title");
         p.padTo(16);
         p.print("12:00:00");
         p.endLine();
       },
       "NAME   Title   12:00:00\n"},
      {"pad past the column",
       [](PlainTextLines& p) {
         p.print("abcdef");
         p.padTo(4);
         p.print("x\n");
       },
       "abcdef\n   x\n"},
  };
  for (const Case& c : cases) {
    PlainTextLines plain;
    c.write(plain);
    EXPECT_EQ(plain.takeFinished(), c.lines) << c.name;
    EXPECT_EQ(plain.takeFinished(), "") << c.name;
  }
}

TEST(PlainTextLinesTest, TakeAllEndsTheOpenLine) {
  PlainTextLines plain;
  plain.print("prompt? ");
  EXPECT_EQ(plain.takeAll(), "prompt? \n");
  EXPECT_EQ(plain.takeAll(), "");
}

TEST(PlainTextLinesTest, ALineThatNeverEndsIsCut) {
  PlainTextLines plain;
  plain.print(std::string(PlainTextLines::kLongestLine + 5, 'x'));
  EXPECT_EQ(plain.takeFinished(), std::string(PlainTextLines::kLongestLine, 'x') + "\n");
  EXPECT_EQ(plain.takeAll(), "xxxxx\n");
}

// A terminal gets the open line as it grows; what it was given and is then
// taken back is rubbed out there, what it was not given is simply dropped.
TEST(PlainTextLinesTest, TypedTextShowsBeforeTheLineEnds) {
  PlainTextLines plain;
  plain.print("Your choice? ");
  EXPECT_EQ(plain.takeTyped(), "Your choice? ");
  plain.print("3");
  EXPECT_EQ(plain.takeTyped(), "3");
  plain.print(
      "\x1d \x1d"
      "4");
  EXPECT_EQ(plain.takeTyped(), "\b \b4");
  plain.print("\x82x\x1d");
  plain.endLine();
  EXPECT_EQ(plain.takeTyped(), "é\n");
  plain.print("\x1d");
  EXPECT_EQ(plain.takeTyped(), "");
  plain.print("Bye");
  EXPECT_EQ(plain.takeAll(), "Bye\n");
}

}  // namespace
}  // namespace door
