#include "platform/screen_model.h"

#include <gtest/gtest.h>

namespace door {
namespace {

std::string trimmed(std::string row) {
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(ScreenModelTest, LinesScrollRowsOneTo24AndLeaveRow25) {
  ScreenModel screen;
  screen.localCursorRow(25);
  screen.localPrint("status");
  screen.localCursorRow(1);
  for (int i = 1; i <= 30; ++i) screen.localPrintLine("line " + std::to_string(i));
  EXPECT_EQ(trimmed(screen.rowText(1)), "line 8");
  EXPECT_EQ(trimmed(screen.rowText(23)), "line 30");
  EXPECT_EQ(trimmed(screen.rowText(24)), "");
  EXPECT_EQ(trimmed(screen.rowText(25)), "status");
  EXPECT_EQ(screen.cursorRow(), 24);
}

TEST(ScreenModelTest, LineEndOnRow25ScrollsAndGoesToRow24) {
  ScreenModel screen;
  screen.localPrintLine("top");
  screen.localCursorRow(25);
  screen.localPrintLine("status");
  EXPECT_EQ(trimmed(screen.rowText(25)), "status");
  EXPECT_EQ(trimmed(screen.rowText(1)), "");
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModelTest, Code29MovesLeftAndBackToTheRowAbove) {
  ScreenModel screen;
  screen.localPrint("ab\x1d \x1d");
  EXPECT_EQ(trimmed(screen.rowText(1)), "a");
  EXPECT_EQ(screen.cursorColumn(), 2);
  screen.localPrintLine("");
  screen.localPrint("\x1d");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST(ScreenModelTest, EightyCharactersTakeOneRow) {
  ScreenModel screen;
  screen.localPrintLine(std::string(80, 'x'));
  screen.localPrintLine("next");
  EXPECT_EQ(screen.rowText(1), std::string(80, 'x'));
  EXPECT_EQ(trimmed(screen.rowText(2)), "next");
}

// One text, its control codes and the row's end among the glyphs, lands as
// the same text a byte at a time does.
TEST(ScreenModelTest, ControlCodesAndTheRowsEndWithinOneText) {
  const std::string text = std::string(82, 'x') +
                           "\rab\x1d\x1d"
                           "c\n" +
                           std::string(79, 'y') + "z";
  ScreenModel whole;
  whole.localPrint(text);
  EXPECT_EQ(whole.rowText(1), std::string(80, 'x'));
  EXPECT_EQ(trimmed(whole.rowText(2)), "cb");
  EXPECT_EQ(whole.rowText(3), std::string(79, 'y') + "z");
  EXPECT_EQ(whole.cursorRow(), 3);
  EXPECT_EQ(whole.cursorColumn(), 80);
  ScreenModel byteWise;
  for (const char byte : text) byteWise.localPrint(std::string(1, byte));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(byteWise.rowText(row), whole.rowText(row));
}

TEST(ScreenModelTest, PadToEndsTheLineWhenPastTheColumn) {
  ScreenModel screen;
  screen.localPrint("abcdef");
  screen.localPadTo(4);
  screen.localPrint("x");
  EXPECT_EQ(trimmed(screen.rowText(2)), "   x");
  screen.localPadTo(10);
  screen.localPrint("y");
  EXPECT_EQ(trimmed(screen.rowText(2)), "   x     y");
}

TEST(ScreenModelTest, CellsKeepTheirColours) {
  ScreenModel screen;
  screen.localSetColours(28, 0);
  screen.localPrint("\x1b");
  EXPECT_EQ(screen.cell(1, 1), (Cell{0x1B, 28, 0}));
}

}  // namespace
}  // namespace door
