#include <gtest/gtest.h>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

struct ScreenCase {
  const char* program;
  bool ansi;
};

class MainScreenTest : public ::testing::TestWithParam<ScreenCase> {};

// The first thing a caller gets is the main screen, byte for byte as
// stored in expected/ (head lines, banner and menu, for the menu of the
// default visit files), and nothing after it until they answer; "4" then
// says goodbye and the program ends with status 0, leaving the operator's
// terminal as it was. The stored screens are code page 437 (`iconv -f
// CP437` shows them); a deliberate change of a screen replaces its file.
TEST_P(MainScreenTest, FirstScreenThenGoodbye) {
  VisitFiles files;
  files.caller.ansi = GetParam().ansi;
  ScriptedVisit visit(GetParam().program, files);
  visit.door().settle();
  const std::string stored = std::string(GetParam().program) + "-main-screen-" +
                             (GetParam().ansi ? "ansi" : "plain") + ".bin";
  EXPECT_EQ(printable(visit.door().callerBytes()), printable(expectedBytes(stored)));

  visit.leave();
  visit.ended();
  EXPECT_TRUE(visit.door().terminalGivenBack());
}

INSTANTIATE_TEST_SUITE_P(BothProgramsBothTerminals, MainScreenTest,
                         ::testing::Values(ScreenCase{"KVRN1", true}, ScreenCase{"KVRN1", false},
                                           ScreenCase{"KVRN2", true}, ScreenCase{"KVRN2", false}),
                         [](const auto& info) {
                           return std::string(info.param.program) +
                                  (info.param.ansi ? "Ansi" : "Plain");
                         });

// Enter alone, an unknown choice and choices that only look like one are
// no choice: the whole screen comes again, the head lines without a colour
// of their own now in the prompt's colour.
TEST(MainMenuVisitTest, UnrecognisedChoicesRedrawTheScreen) {
  VisitFiles files;
  files.caller.ansi = true;
  ScriptedVisit visit("KVRN2", files);
  for (const char* choice : {"", "5", " 1", "1 ", "01"}) {
    visit.answer(choice, kMenuPromptColour);
    visit.mainScreenAgain(kMenuPromptColour);
  }
  visit.leave();
  visit.ended();
}

}  // namespace
}  // namespace door::e2e
