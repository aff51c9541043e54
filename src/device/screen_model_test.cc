#include "device/screen_model.h"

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

// The operator's screen is redrawn only when the model's cell changes say
// so: anything that changes a cell must count, a redraw of what stands
// need not.
TEST(ScreenModelTest, CellChangesFollowWhatChangesOnTheScreen) {
  struct Case {
    const char* what;
    void (*act)(ScreenModel&);
    bool changes;
  };
  const Case cases[] = {
      {"the status line as it stands",
       [](ScreenModel& s) {
         s.localCursorRow(25);
         s.localPrintLine("status");
       },
       false},
      {"the status line with another time",
       [](ScreenModel& s) {
         s.localCursorRow(25);
         s.localPrintLine("statuS");
       },
       true},
      {"the same letter in another colour",
       [](ScreenModel& s) {
         s.localCursorRow(25);
         s.localSetColours(15, 0);
         s.localPrint("s");
       },
       true},
      {"a scroll of blank rows", [](ScreenModel& s) { s.localPrintLine(""); }, false},
      {"a scroll bringing in a blue row",
       [](ScreenModel& s) {
         s.localSetColours(7, 1);
         s.localPrintLine("");
       },
       true},
      {"a scroll of a written row",
       [](ScreenModel& s) {
         s.localCursorRow(24);
         s.localPrint("x");
         const auto before = s.cellChanges();
         s.localPrintLine("");
         EXPECT_NE(s.cellChanges(), before);
         EXPECT_EQ(trimmed(s.rowText(23)), "x");
         EXPECT_EQ(trimmed(s.rowText(24)), "");
       },
       true},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.localCursorRow(25);
    screen.localPrintLine("status");
    const auto before = screen.cellChanges();
    c.act(screen);
    EXPECT_EQ(screen.cellChanges() != before, c.changes) << c.what;
  }
  ScreenModel blue;
  blue.localSetColours(7, 1);
  blue.localPrintLine("");
  for (int i = 1; i < 24; ++i) blue.localPrintLine("");
  EXPECT_EQ(blue.cell(24, 80), (Cell{' ', 7, 1}));
  EXPECT_EQ(blue.cell(1, 1), (Cell{' ', 7, 0}));
}

}  // namespace
}  // namespace door
