#include "menu/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/menu_door.h"
#include "platform/errors.h"
#include "program/start_door.h"
#include "startup/error_trap.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::attributeOfRow;
using fakes::FakePlatform;
using fakes::MenuDoor;
using fakes::menuTestProfile;
using fakes::occurrences;
using fakes::rowStartingWith;

// The main screen as the local copy shows it, after the status line.
constexpr char kMainScreen[] =
    " \nHEAD LINE\n1) Help\n2) Files\n3) Restore\n4) Leave\n    \nChoice? ";

struct VisitOutcome {
  std::string transcript;
  int passes = 0;
};

// Runs the menu on the typed keys; the keys must end the visit.
VisitOutcome runMenu(MenuDoor& menu, const std::string& keys) {
  menu.file("HELP.INF") = "help text\r\n";
  menu.file("files.lst") = "file list\r\n";
  menu.type(keys);
  EXPECT_THROW(runMainMenu(menu.door), DoorEnded);
  return {menu.transcript(), occurrences(menu.transcript(), kMainScreen)};
}

TEST(MainMenuTest, DispatchesOnTheWholeLineOnly) {
  struct Case {
    std::string keys;
    int passes;
    bool help;
    bool files;
    bool request;
  };
  const Case cases[] = {
      {"1\r4\r", 2, true, false, false},      {"2\r4\r", 2, false, true, false},
      {"3\r\rN\r4\r", 2, false, false, true}, {"4\r", 1, false, false, false},
      {"\r4\r", 2, false, false, false},      {" 1\r4\r", 2, false, false, false},
      {"1 \r4\r", 2, false, false, false},    {"01\r4\r", 2, false, false, false},
      {"5\r4\r", 2, false, false, false},     {"4 \r4\r", 2, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuDoor menu(menuTestProfile());
    const VisitOutcome outcome = runMenu(menu, c.keys);
    EXPECT_EQ(outcome.passes, c.passes);
    EXPECT_EQ(outcome.transcript.find("help text\n") != std::string::npos, c.help);
    EXPECT_EQ(outcome.transcript.find("file list\n") != std::string::npos, c.files);
    EXPECT_EQ(outcome.transcript.find("File name? ") != std::string::npos, c.request);
    EXPECT_TRUE(outcome.transcript.ends_with("Bye from Example BBS\n"));
  }
}

TEST(MainMenuTest, DrawsStatusLineThenScreenInItsColours) {
  MenuDoor menu(menuTestProfile());
  runMenu(menu, "4\r");
  const std::string& transcript = menu.transcript();
  const auto status = transcript.find("10:00:00");
  ASSERT_NE(status, std::string::npos);
  EXPECT_LT(status, transcript.find(kMainScreen));
  EXPECT_NE(menu.fake.console.rowText(25).find("Vorbeck"), std::string::npos);

  const ScreenModel& screen = menu.fake.console;
  // Local attributes of colours 0 (shown as 7), 9, 3, 1, 7, 4 and 1.
  EXPECT_EQ(attributeOfRow(screen, " "), 7);
  EXPECT_EQ(attributeOfRow(screen, "HEAD LINE"), 12);
  EXPECT_EQ(attributeOfRow(screen, "1) Help"), 6);
  EXPECT_EQ(attributeOfRow(screen, "2) Files"), 4);
  EXPECT_EQ(attributeOfRow(screen, "3) Restore"), 7);
  EXPECT_EQ(attributeOfRow(screen, "4) Leave"), 1);
  const int prompt = rowStartingWith(screen, "Choice? ");
  ASSERT_GT(prompt, 1);
  EXPECT_EQ(screen.cell(prompt, 1).foreground, 4);
  EXPECT_EQ(screen.cell(prompt - 1, 1).foreground, 4);
}

TEST(MainMenuTest, HeadLineWithoutColourKeepsTheLastOne) {
  MenuDoor menu(menuTestProfile());
  runMenu(menu, "\r4\r");
  // The second screen's blank head line follows the prompt in colour 1.
  const ScreenModel& screen = menu.fake.console;
  const int second = rowStartingWith(screen, "HEAD LINE");
  ASSERT_GT(second, 1);
  EXPECT_EQ(screen.cell(second - 1, 1).foreground, 4);
}

// A caller whose typing the operator does not see: the operator's screen
// keeps one status line, on row 25, however the caller erases.
TEST(MainMenuTest, CallersEraseLeavesOneStatusLine) {
  fakes::DoorFixture f({.ansi = false});
  f.door.state.menu = {
      {"1) Help", "2) Files", "3) Restore", "4) Leave"}, "Choice?", "File name?", "Volume?"};
  f.fake.link.feed("x\b\rx\b\rx\b\r");
  f.fake.clock.at(60'000, [&] { f.fake.keyboard.pressF8(); });
  EXPECT_THROW(runMainMenu(f.door), DoorEnded);
  const std::string name = f.door.state.caller.callerName;
  EXPECT_EQ(occurrences(f.fake.console.transcript, name), 4);
  EXPECT_TRUE(f.fake.console.rowText(25).starts_with(name + "  Vorbeck"))
      << f.fake.console.rowText(25);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(f.fake.console.rowText(row), std::string(80, ' ')) << "row " << row;
  }
}

TEST(MainMenuTest, ThousandsOfPassesRepeatTheFirst) {
  MenuDoor once(menuTestProfile());
  const std::string onePass = runMenu(once, "\r4\r").transcript;
  MenuDoor none(menuTestProfile());
  const std::string ending = runMenu(none, "4\r").transcript;
  ASSERT_TRUE(onePass.ends_with(ending));
  const std::string pass = onePass.substr(0, onePass.size() - ending.size());

  constexpr int kPasses = 10'000;
  std::string keys(kPasses, '\r');
  MenuDoor many(menuTestProfile());
  const std::string transcript = runMenu(many, keys + "4\r").transcript;
  ASSERT_EQ(transcript.size(), pass.size() * kPasses + ending.size());
  EXPECT_EQ(transcript.substr(0, pass.size()), pass);
  EXPECT_EQ(transcript.substr(pass.size() * (kPasses - 1), pass.size()), pass);
}

TEST(MainMenuTest, TickRunsAgainAfterARestoreRequest) {
  MenuDoor menu(menuTestProfile());
  menu.door.visitClock.visitEnd = 10 * 3600 + 5;
  menu.door.visitClock.warningArmed = false;
  menu.type("3;GAME.ZIP;VOL7;N\r");
  // With nothing more typed only the re-armed tick can end the visit.
  EXPECT_THROW(runMainMenu(menu.door), DoorEnded);
  ASSERT_EQ(menu.fake.runner.runs.size(), 1u);
  EXPECT_TRUE(menu.transcript().ends_with(" User's Time Limit Has Ended!!\n"));
}

// A whole visit with a caller on COM2: a failing service ends it with the
// local report only, no goodbye, and the link closed.
TEST(MainMenuTest, ServiceFailuresEndTheVisitThroughTheTrap) {
  struct Case {
    const char* name;
    std::string keys;
    RuntimeError error;
  };
  const Case cases[] = {
      {"no help text", "1\r", RuntimeError(kFileNotFound, "HELP.INF")},
      {"no file list", "2\r", RuntimeError(kFileNotFound, "files.lst")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.files.contents["KVRN.CFG"] = "CALLER.DAT\r\nCOM2\r\nThe Den\r\n5\r\n30\r\n";
    fake.files.contents["MAIN.MNU"] = "1\r\n2\r\n3\r\n4\r\nChoice?\r\nFile?\r\nDisk?\r\n";
    fake.files.contents["CALLER.DAT"] = std::string(18, ' ') + " 2400";
    fake.keyboard.type(c.keys);
    EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0);
    EXPECT_TRUE(fake.console.transcript.ends_with(errorReport(c.error) + "\n"));
    EXPECT_EQ(fake.link.sent.find("Returning you to the"), std::string::npos);
    EXPECT_EQ(fake.link.closes, 1);
    EXPECT_EQ(
        fake.systemLog.texts(),
        std::vector<std::string>{"visit ended by error " + std::to_string(c.error.code()) + ": " +
                                 errorName(c.error.code()) + " (" + c.error.file() + ")"});
  }
}

}  // namespace
}  // namespace door
