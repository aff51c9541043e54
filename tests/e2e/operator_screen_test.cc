#include <gtest/gtest.h>

#include <regex>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

// The operator's bottom row shows the caller's name, the program's title
// from column 28 and the time of day from column 70.
TEST(OperatorScreenTest, StatusLineOnTheBottomRow) {
  for (const char* program : {"KVRN1", "KVRN2"}) {
    SCOPED_TRACE(program);
    VisitFiles files;
    ScriptedVisit visit(program, files);
    const std::string title = profileOf(program).title;
    const std::string name = files.caller.name + std::string(27 - files.caller.name.size(), ' ');
    const std::regex statusLine(name + title + " +[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    const bool shown = visit.door().waitForConsole([&](const std::string& bytes) {
      ScreenReplica screen;
      screen.feed(bytes);
      const std::string row = screen.row(25);
      return row.size() == 77 && std::regex_match(row, statusLine);
    });
    EXPECT_TRUE(shown) << operatorScreen(visit.door()).text();
  }
}

// With the display flag off the operator never saw the character a
// caller's erase takes back: the screen keeps nothing in the text rows and
// its one status line on row 25.
TEST(OperatorScreenTest, CallersEraseLeavesOneStatusLine) {
  VisitFiles files;
  ScriptedVisit visit("KVRN2", files);
  for (int i = 0; i < 3; ++i) {
    visit.door().send("x\b\r");
    visit.expect("x\b \b\r\n");
    visit.mainScreenAgain(kMenuPromptColour);
  }
  visit.door().settle();
  const ScreenReplica screen = operatorScreen(visit.door());
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(screen.row(row), "") << "row " << row << "\n" << screen.text();
  }
  const std::regex statusLine(files.caller.name + " +Vorbeck +[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
  EXPECT_TRUE(std::regex_match(screen.row(25), statusLine)) << screen.text();
  visit.leave();
  visit.ended();
}

struct CopyCase {
  const char* displayFlag;
  bool copied;
};

class LocalCopyTest : public ::testing::TestWithParam<CopyCase> {};

// With a caller on the line the operator sees the conversation only when
// the drop record's display flag is -1; the status line is always there.
TEST_P(LocalCopyTest, DisplayFlagDecidesTheCopy) {
  VisitFiles files;
  files.caller.ansi = true;
  files.caller.displayFlag = GetParam().displayFlag;
  ScriptedVisit visit("KVRN2", files);
  visit.answer("7", kMenuPromptColour);
  visit.mainScreenAgain(kMenuPromptColour);
  ASSERT_TRUE(waitForScreen(visit.door(), "Vorbeck"));
  visit.door().settle();
  const std::string screen = operatorScreen(visit.door()).text();
  for (const char* word : {"HelpText", "FileList", "RestoreFile", "Your choice?"}) {
    EXPECT_EQ(screen.find(word) != std::string::npos, GetParam().copied) << word << "\n" << screen;
  }
  // The second screen has scrolled the text rows: its prompt stands on the
  // last of them, above the status line.
  if (GetParam().copied) {
    EXPECT_EQ(operatorScreen(visit.door()).row(24), "Your choice?") << screen;
  }
  visit.leave();
  visit.ended();
}

INSTANTIATE_TEST_SUITE_P(DisplayFlags, LocalCopyTest,
                         ::testing::Values(CopyCase{"-1", true}, CopyCase{" 0", false},
                                           CopyCase{" 1", false}),
                         [](const auto& info) { return "Flag" + std::to_string(info.index); });

// Control codes in the caller's name or in a text file reach the caller as
// they stand but never the operator's terminal as a control sequence: they
// show there as the code page's glyphs.
TEST(OperatorScreenTest, ControlCodesShowAsGlyphs) {
  VisitFiles files;
  files.caller.displayFlag = "-1";
  files.caller.name = "\x1b]2;Name\x07\x1b[2J";
  files.fileList = "\x1b]2;Title\x07\x1b[5mList\r\n";
  ScriptedVisit visit("KVRN2", files);
  visit.answer("2", kMenuPromptColour);
  visit.expect(visit.bytes().line(files.fileList.substr(0, files.fileList.size() - 2), 6));
  visit.mainScreenAgain(6);
  EXPECT_TRUE(waitForScreen(visit.door(), "\u2190]2;Title\u2022\u2190[5mList"))
      << operatorScreen(visit.door()).text();
  EXPECT_TRUE(waitForScreen(visit.door(), "\u2190]2;Name\u2022\u2190[2J"));
  visit.leave();
  visit.ended();
  const std::string console = visit.door().consoleBytes();
  for (const char* sequence : {"\x1b]", "\x1b[5m", "\x07"}) {
    EXPECT_EQ(console.find(sequence), std::string::npos) << printable(sequence);
  }
}

// Port COM0: the door runs for the operator alone. It says so, shows the
// menu locally, takes the operator's keys (a whole restore request typed
// ahead, port 0 for the batch file) and sends nothing on the line.
TEST(OperatorScreenTest, LocalModeRunsOnTheKeyboard) {
  VisitFiles files;
  files.config.port = "COM0";
  DoorSession door(visitSetup("KVRN2", files));
  ASSERT_TRUE(waitForScreen(door, "Local Mode"));
  ASSERT_TRUE(waitForScreen(door, "Your choice?")) << operatorScreen(door).text();
  door.pressKeys("3;GAME.ZIP;VOL7;Y\r");
  ASSERT_TRUE(waitForScreen(door, "Vorbeck Returning you to the Example BBS"))
      << operatorScreen(door).text();
  EXPECT_EQ(door.waitForExit(), 0);
  EXPECT_EQ(door.readFile("ARGS.TXT"), "[GAME.ZIP]\n[0]\n[2400]\n[VOL7]\n");
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), "");
  EXPECT_TRUE(door.terminalGivenBack());
}

}  // namespace
}  // namespace door::e2e
