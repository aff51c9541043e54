#include "menu/text_pager.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/menu_door.h"
#include "fakes/raised_error.h"
#include "menu/main_menu.h"
#include "platform/errors.h"

namespace door {
namespace {

using fakes::attributeOfRow;
using fakes::MenuDoor;
using fakes::menuTestProfile;
using fakes::occurrences;
using fakes::raisedBy;

constexpr char kPause[] = "<Enter> Or <S> For Stop?>";

// "line 1" to "line n", each ending with CR LF.
std::string numberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

bool shown(const MenuDoor& menu, int line) {
  return menu.transcript().find("line " + std::to_string(line) + "\n") != std::string::npos;
}

// The lines counted since the last pause, as the next file shows them: the
// pause comes after the 23rd line since the one before.
int linesSincePause(MenuDoor& menu) {
  menu.file("files.lst") = numberedLines(23);
  menu.type("s\r");
  const std::size_t before = menu.transcript().size();
  showTextFile(menu.door, "files.lst");
  const std::string next = menu.transcript().substr(before);
  const std::size_t pause = next.find(kPause);
  int last = 0;
  while (next.find("line " + std::to_string(last + 1) + "\n") < pause) ++last;
  return 23 - last;
}

TEST(TextPagerTest, PausesAtEveryMultipleOf23) {
  struct Case {
    const char* name;
    std::string content;
    std::string keys;
    int lastShown;
    int pauses;
  };
  const Case cases[] = {
      {"exactly one page", numberedLines(23), "\r", 23, 1},
      {"stopped at the first pause", numberedLines(50), "s\r", 23, 1},
      {"capital S stops", numberedLines(50), "S\r", 23, 1},
      {"two pauses", numberedLines(50), "\r\r", 50, 2},
      {"only S or s stop", numberedLines(70), " S\rSS\r\r", 70, 3},
      {"short file", numberedLines(5), "", 5, 0},
      {"empty file", "", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    menu.file("HELP.INF") = c.content;
    menu.type(c.keys);
    showTextFile(menu.door, "HELP.INF");
    EXPECT_EQ(occurrences(menu.transcript(), kPause), c.pauses);
    if (c.lastShown > 0) {
      EXPECT_TRUE(shown(menu, c.lastShown));
    }
    EXPECT_FALSE(shown(menu, c.lastShown + 1));
    EXPECT_TRUE(menu.fake.keyboard.keys.empty());
  }
}

TEST(TextPagerTest, LinesAreCountedByTheTextRules) {
  struct Case {
    const char* name;
    std::string content;
    int lines;
    std::string transcript;
  };
  const Case cases[] = {
      {"empty lines count", "a\r\n\r\nb", 3, "a\n\nb\n"},
      {"LF alone ends a line", "a\nb\r\nc\n", 3, "a\nb\nc\n"},
      {"byte-order mark skipped",
       "\xEF\xBB\xBF"
       "a\n",
       1, "a\n"},
      {"CTRL-Z ends the file",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       2, "a\nb\n"},
      {"NUL bytes are dropped", std::string("a\0b\r\n", 5), 1, "ab\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    menu.file("HELP.INF") = c.content;
    showTextFile(menu.door, "HELP.INF");
    EXPECT_EQ(menu.transcript(), c.transcript);
    EXPECT_EQ(linesSincePause(menu), c.lines);
  }
}

TEST(TextPagerTest, OverlongLineComesInPieces) {
  MenuDoor menu(menuTestProfile());
  menu.file("HELP.INF") = std::string(40'000, 'x') + "\r\n";
  showTextFile(menu.door, "HELP.INF");
  EXPECT_EQ(occurrences(menu.transcript(), "x"), 40'000);
  EXPECT_EQ(linesSincePause(menu), 2);
}

TEST(TextPagerTest, FileListIsFoundWhateverItsCase) {
  MenuDoor menu(menuTestProfile());
  menu.fake.files.contents.clear();
  menu.file("FILES.LST") = "GAME.ZIP  VOL7\r\n";
  menu.file("HELP.INF") = "help\r\n";
  showTextFile(menu.door, "files.lst");
  EXPECT_EQ(menu.transcript(), "GAME.ZIP  VOL7\n");
  EXPECT_EQ(attributeOfRow(menu.fake.console, "GAME.ZIP"), 3);
}

TEST(TextPagerTest, CountCarriesOverFromOneFileToTheNext) {
  MenuDoor menu(menuTestProfile());
  menu.file("HELP.INF") = numberedLines(10);
  menu.file("files.lst") = numberedLines(20);
  menu.type("\r");
  showTextFile(menu.door, "HELP.INF");
  EXPECT_EQ(occurrences(menu.transcript(), kPause), 0);
  showTextFile(menu.door, "files.lst");
  const std::string transcript = menu.transcript();
  const auto pause = transcript.find(kPause);
  ASSERT_NE(pause, std::string::npos);
  // Only files.lst holds lines 11 to 20: its 13th is the 23rd of the visit.
  EXPECT_LT(transcript.find("line 13\n"), pause);
  EXPECT_GT(transcript.find("line 14\n"), pause);
  EXPECT_EQ(linesSincePause(menu), 30 - 23);
}

TEST(TextPagerTest, PauseShowsStatusLineAndPromptInColour7) {
  MenuDoor menu(menuTestProfile());
  menu.file("HELP.INF") = numberedLines(23);
  menu.type("\r");
  showTextFile(menu.door, "HELP.INF");
  EXPECT_EQ(attributeOfRow(menu.fake.console, "line 23"), 3);
  EXPECT_EQ(attributeOfRow(menu.fake.console, kPause), 7);
  EXPECT_NE(menu.fake.console.rowText(25).find("10:00:00"), std::string::npos);
  EXPECT_LT(menu.transcript().find("10:00:00"), menu.transcript().find(kPause));
  EXPECT_TRUE(menu.transcript().ends_with(std::string(kPause) + "\n"));
}

TEST(TextPagerTest, TypeAheadAnswersThePauses) {
  MenuDoor menu(menuTestProfile());
  menu.file("files.lst") = numberedLines(100);
  menu.type("2;;;s\r4\r");
  EXPECT_THROW(runMainMenu(menu.door), DoorEnded);
  EXPECT_EQ(occurrences(menu.transcript(), kPause), 3);
  EXPECT_TRUE(shown(menu, 69));
  EXPECT_FALSE(shown(menu, 70));
}

TEST(TextPagerTest, MissingFileIsARuntimeError) {
  MenuDoor menu(menuTestProfile());
  EXPECT_EQ(raisedBy([&] { showTextFile(menu.door, "HELP.INF"); }).code, kFileNotFound);
  EXPECT_EQ(menu.transcript(), "");
}

}  // namespace
}  // namespace door
