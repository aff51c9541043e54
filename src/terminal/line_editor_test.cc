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
  return {.ansi = false, .sysopDisplay = true};
}

TEST(LineEditorTest, EnterOnAnEmptyLineEndsTheLineAtBothEnds) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("\r");
  EXPECT_EQ(editLine(f.door), "");
  EXPECT_EQ(f.fake.serial.sent, "\r\n");
  EXPECT_EQ(f.fake.console.transcript, "\n");
}

TEST(LineEditorTest, EraseOnAnEmptyLineWritesNothing) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("\b\a\r");
  editLine(f.door);
  EXPECT_EQ(f.fake.serial.sent, "\r\n");
  EXPECT_EQ(f.fake.console.transcript, "\n");
}

TEST(LineEditorTest, EraseRemovesTheLastCharacterOnBothScreens) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("ab\bc\r");
  EXPECT_EQ(editLine(f.door), "ac");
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
    EXPECT_EQ(editLine(f.door), "GAME.ZIP") << fromLine;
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
  editLine(f.door);
  EXPECT_EQ(f.fake.console.transcript, "menu ");
  EXPECT_EQ(f.fake.console.rowText(1).substr(0, 6), "menu  ");
  EXPECT_EQ(f.fake.serial.sent, "a\b \bx\b \b\r\n");
}

TEST(LineEditorTest, FullLineEchoesButDropsFurtherCharacters) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type(std::string(255, 'x') + "yz\r");
  EXPECT_EQ(editLine(f.door), std::string(255, 'x'));
  EXPECT_EQ(f.fake.serial.sent, std::string(255, 'x') + "yz\r\n");

  f.fake.keyboard.type(std::string(256, 'x') + "\b\r");
  EXPECT_EQ(editLine(f.door), std::string(254, 'x'));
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
    EXPECT_EQ(editLine(f.door), c.kept ? c.key : "") << "code " << int(c.key[0]);
    EXPECT_EQ(f.fake.serial.sent, (c.kept ? c.key : "") + "\r\n") << "code " << int(c.key[0]);
  }
}

// The caller's key sequences give nothing, an LF alone is Enter, and a
// UTF-8 character is one key: the echo shows what was taken. With --utf8
// the link hands over code page 437 already, which is then taken as it is.
TEST(LineEditorTest, WhatTheCallersBytesMake) {
  struct Case {
    const char* name;
    std::string sent;
    std::vector<std::string> lines;
    bool utf8Link = false;
  };
  const Case cases[] = {
      {"arrows and Home", "GA\x1b[DM\x1bOAE\x1b[1;5H\r", {"GAME"}},
      {"F8 is no hot key", "\x1b[19~x\r", {"x"}},
      {"a lone ESC", "\x1bx\x1b\r", {"x"}},
      {"LF alone", "3\n4\r\n5\n", {"3", "4", "5"}},
      {"CR LF, then LF alone", "\r\n\n", {"", ""}},
      {"CR NUL", std::string("a\r\0b\r\0\n", 7), {"a", "b", ""}},
      {"UTF-8", "Bob\xE2\x80\x99s \xC3\x87\xC3\xA9!\r", {"Bobs \x80!"}},
      {"not UTF-8", "\x80\xC0\x80\r", {"\x80\x80"}},
      // A code page 437 caller's ─ and Ç together make a UTF-8 character.
      {"code page 437 taken as UTF-8", "\xC4\x80\r", {""}},
      {"from a UTF-8 link", "\xC3\x80\r", {"\x80"}, true},
  };
  for (const Case& c : cases) {
    DoorFixture f(mirrored());
    f.door.state.options.utf8 = c.utf8Link;
    f.fake.serial.feed(c.sent);
    std::string echo;
    for (const std::string& line : c.lines) {
      EXPECT_EQ(editLine(f.door), line) << c.name;
      echo += line + "\r\n";
    }
    EXPECT_EQ(f.fake.serial.sent, echo) << c.name;
    EXPECT_TRUE(f.fake.serial.incoming.empty()) << c.name;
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
    EXPECT_EQ(editLine(f.door), c.line) << c.typed;
    EXPECT_EQ(f.door.terminal.typeAhead, c.typeAhead) << c.typed;
    for (const std::string& next : c.next) {
      EXPECT_EQ(editLine(f.door), next) << c.typed;
    }
    EXPECT_EQ(f.door.terminal.typeAhead, "") << c.typed;
  }
}

TEST(LineEditorTest, QueuedAnswersAreEchoedAsIfTyped) {
  DoorFixture f(mirrored());
  f.fake.keyboard.type("1;2\r");
  editLine(f.door);
  EXPECT_EQ(editLine(f.door), "2");
  EXPECT_EQ(f.fake.serial.sent, "1;2\r\n2\r\n");
  EXPECT_EQ(f.fake.console.transcript, "1;2\n2\n");
}

TEST(LineEditorTest, QueueIsBounded) {
  DoorFixture f({.ansi = false});
  f.door.terminal.typeAhead = std::string(32767, 'q');
  f.door.terminal.typeAhead.back() = '\r';
  // Nothing the caller types can make the queue grow past its limit.
  f.door.terminal.typeAhead.insert(0, "a;b\r");
  EXPECT_EQ(editLine(f.door), "a");
  EXPECT_EQ(f.door.terminal.typeAhead.size(), 32767u);
}

TEST(LineEditorTest, QueuedThenKeyboardThenSerial) {
  DoorFixture f({.ansi = false});
  f.door.terminal.typeAhead = "q\r";
  f.fake.keyboard.type("k");
  f.fake.serial.feed("s\r");
  EXPECT_EQ(editLine(f.door), "q");
  EXPECT_EQ(editLine(f.door), "ks");
}

TEST(LineEditorTest, LocalModeReadsOnlyTheKeyboard) {
  DoorFixture f({.local = true, .ansi = false});
  f.fake.serial.isOpen = true;  // even a line that happens to be open is left alone
  f.fake.serial.feed("s\r");
  f.fake.keyboard.type("k\r");
  EXPECT_EQ(editLine(f.door), "k");
  EXPECT_EQ(f.fake.serial.sent, "");
  EXPECT_EQ(f.fake.console.transcript, "k\n");
}

TEST(LineEditorTest, CharactersArrivingLaterAreTaken) {
  DoorFixture f({.ansi = false});
  f.fake.clock.at(2500, [&] { f.fake.serial.feed("hi\r"); });
  EXPECT_EQ(editLine(f.door), "hi");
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
    f.door.terminal.typeAhead = c.typeAhead;
    f.fake.keyboard.type(c.typed);
    EXPECT_TRUE(f.ends([&] { editLine(f.door); }));
    EXPECT_EQ(f.fake.serial.sent, c.sent);
  }
}

TEST(LineEditorTest, ReceiveFaultIsADeviceError) {
  DoorFixture f({.ansi = false});
  f.fake.serial.feed("x");
  f.fake.serial.failNextRead = true;
  EXPECT_EQ(raisedBy([&] { editLine(f.door); }).code, kDeviceIoError);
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
    EXPECT_TRUE(f.ends([&] { editLine(f.door); })) << c.limit;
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
  EXPECT_EQ(editLine(f.door), "late");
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
      editLine(f.door);
      editLine(f.door);
    })) << c.name;
    EXPECT_EQ(f.fake.console.transcript, c.transcript) << c.name;
    EXPECT_EQ(f.fake.clock.steadyMillis(), c.endsAtMillis + 3000) << c.name;
  }

  DoorFixture remote({.ansi = false});
  remote.fake.keyboard.atEnd = true;
  remote.fake.clock.at(2000, [&] { remote.fake.serial.feed("s\r"); });
  EXPECT_EQ(editLine(remote.door), "s");
}

TEST(LineEditorTest, LineWaitingAcrossMidnightStillTimesOut) {
  DoorFixture f({.ansi = false, .allowedMinutes = 60, .idleLimitText = "20"});
  f.fake.clock.setTimeOfDay("23:50:00");
  startVisitClock(f.door);
  EXPECT_TRUE(f.ends([&] { editLine(f.door); }));
  EXPECT_EQ(f.fake.clock.clockText(), "00:10:04");
}

}  // namespace
}  // namespace door
