#include "terminal/output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "fakes/door_fixture.h"
#include "terminal/line_editor.h"
#include "timing/visit_clock.h"

namespace door {
namespace {

using fakes::DoorFixture;
using fakes::Visit;

enum class Form { kLine, kPrompt, kEnter };

TEST(OutputTest, BytesOnTheSerialLine) {
  struct Case {
    Form form;
    bool ansi;
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      // The worked example: abc in colour 3.
      {Form::kLine, true, "abc", "\x1b[33;40mabc\r\x1b[0m\n"},
      {Form::kLine, false, "abc", "abc\r\n"},
      {Form::kPrompt, true, "abc", "\x1b[33;40mabc\x1b[0m"},
      {Form::kPrompt, false, "abc", "abc"},
      {Form::kLine, true, "", "\x1b[33;40m\r\x1b[0m\n"},
      {Form::kLine, false, "", "\r\n"},
      {Form::kEnter, true, "", "\x1b[33;40m\r\x1b[0m\n"},
      {Form::kEnter, false, "", "\r\n"},
  };
  for (const Case& c : cases) {
    DoorFixture f({.ansi = c.ansi});
    switch (c.form) {
      case Form::kLine:
        printLine(f.door, c.text, Colour{3});
        break;
      case Form::kPrompt:
        printPrompt(f.door, c.text, Colour{3});
        break;
      case Form::kEnter:
        useColour(f.door.terminal, Colour{3});
        f.fake.keyboard.type("\r");
        editLine(f.door);
        break;
    }
    EXPECT_EQ(f.fake.link.sent, c.bytes) << "text '" << c.text << "' ansi " << c.ansi;
    // The next line goes out as a line, whatever form came before it.
    printLine(f.door, "next", Colour{3});
    const std::string next = c.ansi ? "\x1b[33;40mnext\r\x1b[0m\n" : "next\r\n";
    EXPECT_EQ(f.fake.link.sent, c.bytes + next) << "text '" << c.text << "' ansi " << c.ansi;
  }
}

TEST(OutputTest, LocalCopyRule) {
  struct Case {
    bool local;
    bool display;
    bool copy;
  };
  // What display flags of the drop file mean is the drop file reader's.
  const Case cases[] = {
      {true, false, true},
      {true, true, true},
      {false, true, true},
      {false, false, false},
  };
  for (const Case& c : cases) {
    DoorFixture f({.local = c.local, .ansi = false});
    f.door.state.caller.sysopDisplay = c.display;
    EXPECT_EQ(localCopyWanted(f.door.state), c.copy)
        << "local " << c.local << " display " << c.display;
    printLine(f.door, "hello");
    EXPECT_EQ(f.fake.console.transcript, c.copy ? "hello\n" : "");
    EXPECT_EQ(f.fake.link.sent, c.local ? "" : "hello\r\n");
  }
}

TEST(OutputTest, PromptAndAnswerShareOneLineAtBothEnds) {
  DoorFixture f({.ansi = false, .sysopDisplay = true});
  printPrompt(f.door, "Choice: ", f.door.terminal.currentColour);
  f.fake.keyboard.type("4\r");
  editLine(f.door);
  EXPECT_EQ(f.fake.link.sent, "Choice: 4\r\n");
  EXPECT_EQ(f.fake.console.transcript, "Choice: 4\n");
  EXPECT_EQ(f.fake.console.rowText(1).substr(0, 10), "Choice: 4 ");
  EXPECT_EQ(f.fake.console.cursorRow(), 2);
}

TEST(OutputTest, AnsiCallerWithoutLocalCopyStillChangesTheLocalColour) {
  DoorFixture f;
  f.door.terminal.currentColour = Colour{1};
  printLine(f.door, "red");
  EXPECT_EQ(f.fake.console.transcript, "");
  EXPECT_EQ(f.fake.console.foreground(), 4);
}

TEST(OutputTest, PlainCallerKeepsTheLocalColour) {
  DoorFixture f({.local = true, .ansi = false});
  f.fake.console.setColours(7, 0);
  f.door.terminal.currentColour = Colour{1};
  printLine(f.door, "grey");
  EXPECT_EQ(f.fake.console.cell(1, 1).foreground, 7);
}

TEST(OutputTest, CarrierIsLookedAtAfterEverySerialText) {
  for (bool open : {false, true}) {
    DoorFixture f({.ansi = false});
    f.fake.link.carrier = false;
    EXPECT_TRUE(
        f.ends([&] { open ? printPrompt(f.door, "bye", Colour{7}) : printLine(f.door, "bye"); }));
    EXPECT_EQ(f.fake.link.sent, open ? "bye" : "bye\r\n");
  }
}

// While the link vouches for the carrier the door does not ask; past the
// moment it does, and a link that takes its word back is asked at once.
TEST(OutputTest, CarrierIsNotAskedWhileTheLinkVouchesForIt) {
  DoorFixture f({.ansi = false});
  const std::int64_t start = f.fake.clock.steadyMillis();
  f.fake.link.carrierSure = start + 50;
  const auto queriesAfterLines = [&](int lines) {
    for (int i = 0; i < lines; ++i) printLine(f.door, "line");
    return f.fake.link.carrierQueries.size();
  };
  const std::size_t first = queriesAfterLines(1);
  EXPECT_EQ(queriesAfterLines(3), first);
  f.fake.clock.advance(50);
  EXPECT_EQ(queriesAfterLines(1), first + 1);
  *f.fake.link.carrierSure = std::numeric_limits<std::int64_t>::min();
  f.fake.link.carrier = false;
  EXPECT_TRUE(f.ends([&] { printLine(f.door, "line"); }));
}

TEST(OutputTest, LocalModeRunsTheTimeChecks) {
  DoorFixture f({.local = true, .ansi = false, .allowedMinutes = 1});
  f.fake.link.carrier = false;
  printLine(f.door, "one");
  f.fake.clock.advance(61'000);
  EXPECT_TRUE(f.ends([&] { printLine(f.door, "one"); }));
  EXPECT_EQ(f.fake.console.transcript,
            "one\n** YOU HAVE 1 MINUTES REMAINING!! **\none\n User's Time Limit Has Ended!!\n");
}

TEST(OutputTest, OutputAfterTheTimeIsOverEndsTheDoorAfterSendingIt) {
  DoorFixture f({.ansi = false, .allowedMinutes = 1});
  f.fake.clock.advance(61'000);
  EXPECT_TRUE(f.ends([&] { printLine(f.door, "last"); }));
  EXPECT_EQ(f.fake.link.sent, "last\r\n");
  EXPECT_EQ(f.fake.console.transcript, " User's Time Limit Has Ended!!\n");
}

// A tick that falls due as a prompt starts prints its warning first, on its
// own line; the prompt follows unchanged and stays open.
TEST(OutputTest, WarningServedAtTheStartOfAnOutputDoesNotReplaceIt) {
  DoorFixture f({.ansi = false, .allowedMinutes = 3});
  armTimer(f.door.events, f.door.clock, 1, onClockTick);
  f.fake.clock.advance(1000);
  printPrompt(f.door, "Choice: ", Colour{7});
  EXPECT_EQ(f.fake.link.sent, "\a\r** YOU HAVE 2 MINUTES REMAINING!! **\r\nChoice: ");
  // The prompt stayed open: the answer's echo follows it on its line.
  f.fake.keyboard.type("4\r");
  editLine(f.door);
  EXPECT_EQ(f.fake.link.sent, "\a\r** YOU HAVE 2 MINUTES REMAINING!! **\r\nChoice: 4\r\n");
}

}  // namespace
}  // namespace door
