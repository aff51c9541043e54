#include "terminal/line_editor.h"

#include <gtest/gtest.h>

#include "fakes/door_fixture.h"
#include "fakes/raised_error.h"
#include "timing/visit_clock.h"

namespace door {
namespace {

using fakes::DoorFixture;
using fakes::raisedBy;
using fakes::Visit;

// A plain caller whose typing the operator sees, so both echoes show.
Visit mirrored() {
  return {.ansi = false, .sysopDisplay = -1};
}

TEST(LineEditorTest, EnterOnAnEmptyLineEndsTheLineAtBothEnds) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("\r");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "");
  EXPECT_EQ(f.fake.serial.sent, "\r\n");
  EXPECT_EQ(f.fake.console.transcript, "\n");
}

TEST(LineEditorTest, EraseOnAnEmptyLineWritesNothing) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("\b\a\r");
  readLine(f.door);
  EXPECT_EQ(f.fake.serial.sent, "\r\n");
  EXPECT_EQ(f.fake.console.transcript, "\n");
}

TEST(LineEditorTest, EraseRemovesTheLastCharacterOnBothScreens) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("ab\bc\r");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "ac");
  EXPECT_EQ(f.fake.serial.sent, "ab\b \bc\r\n");
  EXPECT_EQ(f.fake.console.transcript,
            "ab\x1d \x1d"
            "c\n");
  EXPECT_EQ(f.fake.console.rowText(1).substr(0, 3), "ac ");
}

TEST(LineEditorTest, DelFromTheLineOrTheKeyboardErasesLikeBackspace) {
  for (const bool fromLine : {true, false}) {
    DoorFixture f(mirrored());
    const std::string typed =
        "\x7fGAMX\x7f"
        "E.ZIPP\x7f\r";
    if (fromLine) {
      f.fake.serial.feed(typed);
    } else {
      f.fake.keyboard.type(typed);
    }
    readLine(f.door);
    EXPECT_EQ(f.door.state.lineText, "GAME.ZIP") << fromLine;
    EXPECT_EQ(f.fake.serial.sent, "GAMX\b \bE.ZIPP\b \b\r\n") << fromLine;
  }
}

// Without a local copy the operator's screen never showed the character,
// so there is nothing to take back there.
TEST(LineEditorTest, NoLocalEraseWithoutALocalCopy) {
  DoorFixture f({.ansi = false});
  f.fake.console.localPrint("menu ");
  f.fake.keyboard.type("a\b");
  f.fake.serial.feed("x\b\r");
  readLine(f.door);
  EXPECT_EQ(f.fake.console.transcript, "menu ");
  EXPECT_EQ(f.fake.console.rowText(1).substr(0, 6), "menu  ");
  EXPECT_EQ(f.fake.serial.sent, "a\b \bx\b \b\r\n");
}

TEST(LineEditorTest, FullLineEchoesButDropsFurtherCharacters) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type(std::string(255, 'x') + "yz\r");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, std::string(255, 'x'));
  EXPECT_EQ(f.fake.serial.sent, std::string(255, 'x') + "yz\r\n");

  f.fake.keyboard.type(std::string(256, 'x') + "\b\r");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, std::string(254, 'x'));
}

TEST(LineEditorTest, WhichKeysAreKept) {
  struct Case {
    std::string key;
    bool kept;
  };
  const Case cases[] = {
      {" ", true},
      {"~", true},
      {"\x7f", false},  // DEL erases
      {"\x80", true},
      {"\x81", false},
      {"\xff", false},
      {"\t", false},
      {"\n", false},
      {"\x1b", false},
      {"\x1f", false},
      {std::string("\0", 1), false},
      {std::string("\0\x3b", 2), false},  // a function key: code 0 and its scan code
  };
  for (const Case& c : cases) {
    DoorFixture f({.ansi = false});
    f.fake.keyboard.keys.push_back(c.key);
    f.fake.keyboard.type("\r");
    readLine(f.door);
    EXPECT_EQ(f.door.state.lineText, c.kept ? c.key : "") << "code " << int(c.key[0]);
    EXPECT_EQ(f.fake.serial.sent, (c.kept ? c.key : "") + "\r\n") << "code " << int(c.key[0]);
  }
}

TEST(LineEditorTest, SemicolonsQueueTheFurtherAnswers) {
  struct Case {
    std::string typed;
    std::string line;
    std::string typeAhead;
    std::vector<std::string> next;
  };
  const Case cases[] = {
      {"3", "3", "", {}},      {"3;abc;d", "3", "abc\rd\r", {"abc", "d"}},
      {";", "", "\r", {""}},   {"a;;", "a", "\r\r", {"", ""}},
      {"a;", "a", "\r", {""}},
  };
  for (const Case& c : cases) {
    DoorFixture f({.ansi = false});
    f.fake.keyboard.type(c.typed + "\r");
    readLine(f.door);
    EXPECT_EQ(f.door.state.lineText, c.line) << c.typed;
    EXPECT_EQ(f.door.state.typeAhead, c.typeAhead) << c.typed;
    for (const std::string& next : c.next) {
      readLine(f.door);
      EXPECT_EQ(f.door.state.lineText, next) << c.typed;
    }
    EXPECT_EQ(f.door.state.typeAhead, "") << c.typed;
  }
}

TEST(LineEditorTest, QueuedAnswersAreEchoedAsIfTyped) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("1;2\r");
  readLine(f.door);
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "2");
  EXPECT_EQ(f.fake.serial.sent, "1;2\r\n2\r\n");
  EXPECT_EQ(f.fake.console.transcript, "1;2\n2\n");
}

TEST(LineEditorTest, QueueIsBounded) {
  DoorFixture f({.ansi = false});
  f.door.state.typeAhead = std::string(32767, 'q');
  f.door.state.typeAhead.back() = '\r';
  // Nothing the caller types can make the queue grow past its limit.
  f.door.state.typeAhead.insert(0, "a;b\r");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "a");
  EXPECT_EQ(f.door.state.typeAhead.size(), 32767u);
}

TEST(LineEditorTest, QueuedThenKeyboardThenSerial) {
  DoorFixture f({.ansi = false});
  f.door.state.typeAhead = "q\r";
  f.fake.keyboard.type("k");
  f.fake.serial.feed("s\r");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "q");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "ks");
}

TEST(LineEditorTest, LocalModeReadsOnlyTheKeyboard) {
  DoorFixture f({.local = true, .ansi = false});
  f.fake.serial.isOpen = true;  // even a line that happens to be open is left alone
  f.fake.serial.feed("s\r");
  f.fake.keyboard.type("k\r");
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "k");
  EXPECT_EQ(f.fake.serial.sent, "");
  EXPECT_EQ(f.fake.console.transcript, "k\n");
}

TEST(LineEditorTest, CharactersArrivingLaterAreTaken) {
  DoorFixture f({.ansi = false});
  f.fake.clock.at(2500, [&] { f.fake.serial.feed("hi\r"); });
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "hi");
  EXPECT_EQ(f.fake.clock.steadyMillis(), 2500);
}

// The carrier is looked at before each look at the keyboard (not on a pass
// that takes a queued answer) and after each stored character.
TEST(LineEditorTest, LostCarrierEndsTheVisit) {
  struct Case {
    std::string typeAhead;
    std::string typed;
    std::string sent;
  };
  const Case cases[] = {
      {"ab\r", "", "a"},
      {"", "xy\r", ""},
  };
  for (const Case& c : cases) {
    DoorFixture f({.ansi = false});
    f.fake.serial.carrier = false;
    f.door.state.typeAhead = c.typeAhead;
    f.fake.keyboard.type(c.typed);
    EXPECT_TRUE(f.ends([&] { readLine(f.door); }));
    EXPECT_EQ(f.fake.serial.sent, c.sent);
  }
}

TEST(LineEditorTest, ReceiveFaultIsADeviceError) {
  DoorFixture f({.ansi = false});
  f.fake.serial.feed("x");
  f.fake.serial.failNextRead = true;
  EXPECT_EQ(raisedBy([&] { readLine(f.door); }).code, kDeviceIoError);
}

// The limit counts from the start of the line, typing does not move it, and
// the goodbye's three seconds follow the message.
TEST(LineEditorTest, IdleLimitEndsARemoteVisit) {
  struct Case {
    std::string limit;
    std::int64_t messageAtMillis;
    std::string echo;  // typed halfway to the message
  };
  const Case cases[] = {
      {"1", 61'000, "ab"},   {"0.5", 31'000, "ab"}, {"0", 1'000, "ab"},
      {"none", 1'000, "ab"}, {"-1", 0, ""},
  };
  for (const Case& c : cases) {
    DoorFixture f({.ansi = false, .idleLimitText = c.limit});
    f.fake.clock.at(c.messageAtMillis / 2000 * 1000, [&] { f.fake.keyboard.type("ab"); });
    EXPECT_TRUE(f.ends([&] { readLine(f.door); })) << c.limit;
    EXPECT_EQ(f.fake.serial.sent, c.echo + "NO INPUT IN " + c.limit +
                                      " MINUTES! YOU'RE LOGGED OFF!\r\n"
                                      "         Vorbeck Returning you to the Example BBS\r\n")
        << c.limit;
    EXPECT_EQ(f.fake.clock.steadyMillis(), c.messageAtMillis + 3000) << c.limit;
    // Blocked between passes instead of spinning.
    EXPECT_LT(f.fake.clock.waits(), 100) << c.limit;
  }
}

TEST(LineEditorTest, LocalModeWaitsWithoutLimit) {
  DoorFixture f({.local = true, .ansi = false, .allowedMinutes = 120, .idleLimitText = "0"});
  f.fake.clock.at(3'600'000, [&] { f.fake.keyboard.type("late\r"); });
  readLine(f.door);
  EXPECT_EQ(f.door.state.lineText, "late");
  EXPECT_EQ(f.fake.console.transcript, "late\n");
}

// A local visit whose keyboard gives no more keys (standard input at its
// end) has nobody to answer: it ends as an idle visit does, at once, once
// the keys typed before are used. A caller still types in a remote visit.
TEST(LineEditorTest, KeyboardAtItsEndEndsALocalVisit) {
  const std::string loggedOff =
      "NO INPUT IN 5 MINUTES! YOU'RE LOGGED OFF!\n"
      "         Vorbeck Returning you to the Example BBS\n";
  struct Case {
    const char* name;
    std::string typed;
    std::int64_t endsAtMillis;  // when the keyboard reaches its end
    std::string transcript;
  };
  const Case cases[] = {
      {"at the start", "", 0, loggedOff},
      {"after the last line typed", "1\r", 0, "1\n" + loggedOff},
      {"during the visit", "", 5000, loggedOff},
  };
  for (const Case& c : cases) {
    DoorFixture f({.local = true, .ansi = false});
    armTimer(f.door, 1, onClockTick);
    f.fake.keyboard.type(c.typed);
    f.fake.clock.at(c.endsAtMillis, [&] { f.fake.keyboard.atEnd = true; });
    EXPECT_TRUE(f.ends([&] {
      readLine(f.door);
      readLine(f.door);
    })) << c.name;
    EXPECT_EQ(f.fake.console.transcript, c.transcript) << c.name;
    EXPECT_EQ(f.fake.clock.steadyMillis(), c.endsAtMillis + 3000) << c.name;
  }

  DoorFixture remote({.ansi = false});
  remote.fake.keyboard.atEnd = true;
  remote.fake.clock.at(2000, [&] { remote.fake.serial.feed("s\r"); });
  readLine(remote.door);
  EXPECT_EQ(remote.door.state.lineText, "s");
}

TEST(LineEditorTest, LineWaitingAcrossMidnightStillTimesOut) {
  DoorFixture f({.ansi = false, .allowedMinutes = 60, .idleLimitText = "20"});
  f.fake.clock.setTimeOfDay("23:50:00");
  startVisitClock(f.door);
  EXPECT_TRUE(f.ends([&] { readLine(f.door); }));
  EXPECT_EQ(f.fake.clock.clockText(), "00:10:04");
}

}  // namespace
}  // namespace door
