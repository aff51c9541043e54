#include "device/screen_model.h"

#include <gtest/gtest.h>

namespace door {
namespace {

std::string trimmed(std::string row) {
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(ScreenModelTest, LinesScrollRowsOneTo24AndLeaveRow25) {
  ScreenModel screen;
  screen.moveToRow(25);
  screen.print("status");
  screen.moveToRow(1);
  for (int i = 1; i <= 30; ++i) screen.printLine("line " + std::to_string(i));
  EXPECT_EQ(trimmed(screen.rowText(1)), "line 8");
  EXPECT_EQ(trimmed(screen.rowText(23)), "line 30");
  EXPECT_EQ(trimmed(screen.rowText(24)), "");
  EXPECT_EQ(trimmed(screen.rowText(25)), "status");
  EXPECT_EQ(screen.cursorRow(), 24);
}

TEST(ScreenModelTest, LineEndOnRow25ScrollsAndGoesToRow24) {
  ScreenModel screen;
  screen.printLine("top");
  screen.moveToRow(25);
  screen.printLine("status");
  EXPECT_EQ(trimmed(screen.rowText(25)), "status");
  EXPECT_EQ(trimmed(screen.rowText(1)), "");
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModelTest, Code29MovesLeftAndBackToTheRowAbove) {
  ScreenModel screen;
  screen.print("ab\x1d \x1d");
  EXPECT_EQ(trimmed(screen.rowText(1)), "a");
  EXPECT_EQ(screen.cursorColumn(), 2);
  screen.printLine("");
  screen.print("\x1d");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST(ScreenModelTest, EightyCharactersTakeOneRow) {
  ScreenModel screen;
  screen.printLine(std::string(80, 'x'));
  screen.printLine("next");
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
  whole.print(text);
  EXPECT_EQ(whole.rowText(1), std::string(80, 'x'));
  EXPECT_EQ(trimmed(whole.rowText(2)), "cb");
  EXPECT_EQ(whole.rowText(3), std::string(79, 'y') + "z");
  EXPECT_EQ(whole.cursorRow(), 3);
  EXPECT_EQ(whole.cursorColumn(), 80);
  ScreenModel byteWise;
  for (const char byte : text) byteWise.print(std::string(1, byte));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(byteWise.rowText(row), whole.rowText(row));
}

TEST(ScreenModelTest, PadToEndsTheLineWhenPastTheColumn) {
  ScreenModel screen;
  screen.print("abcdef");
  screen.padTo(4);
  screen.print("x");
  EXPECT_EQ(trimmed(screen.rowText(2)), "   x");
  screen.padTo(10);
  screen.print("y");
  EXPECT_EQ(trimmed(screen.rowText(2)), "   x     y");
}

TEST(ScreenModelTest, CellsKeepTheirColours) {
  ScreenModel screen;
  screen.setColours(28, 0);
  screen.print("\x1b");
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
         s.moveToRow(25);
         s.printLine("status");
       },
       false},
      {"the status line with another time",
       [](ScreenModel& s) {
         s.moveToRow(25);
         s.printLine("statuS");
       },
       true},
      {"the same letter in another colour",
       [](ScreenModel& s) {
         s.moveToRow(25);
         s.setColours(15, 0);
         s.print("s");
       },
       true},
      {"a scroll of blank rows", [](ScreenModel& s) { s.printLine(""); }, false},
      {"a scroll bringing in a blue row",
       [](ScreenModel& s) {
         s.setColours(7, 1);
         s.printLine("");
       },
       true},
      {"a scroll of a written row",
       [](ScreenModel& s) {
         s.moveToRow(24);
         s.print("x");
         const auto before = s.cellChanges();
         s.printLine("");
         EXPECT_NE(s.cellChanges(), before);
         EXPECT_EQ(trimmed(s.rowText(23)), "x");
         EXPECT_EQ(trimmed(s.rowText(24)), "");
       },
       true},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.moveToRow(25);
    screen.printLine("status");
    const auto before = screen.cellChanges();
    c.act(screen);
    EXPECT_EQ(screen.cellChanges() != before, c.changes) << c.what;
  }
  ScreenModel blue;
  blue.setColours(7, 1);
  blue.printLine("");
  for (int i = 1; i < 24; ++i) blue.printLine("");
  EXPECT_EQ(blue.cell(24, 80), (Cell{' ', 7, 1}));
  EXPECT_EQ(blue.cell(1, 1), (Cell{' ', 7, 0}));
}

}  // namespace
}  // namespace door
