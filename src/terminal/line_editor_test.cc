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

// What the editor takes from each source, and what both screens show of it.
TEST(LineEditorTest, TypingEchoesAndAnswers) {
  const Visit plain{.ansi = false};
  struct Case {
    const char* name;
    Visit visit;
    std::string keyboard;   // typed on the operator's keyboard
    std::string fromLine;   // arriving from the caller
    std::string typeAhead;  // answers queued before
    std::vector<std::string> answers;
    std::string sent;         // to the caller
    std::string transcript;   // on the operator's screen
    std::string before = "";  // already on the operator's screen
    std::string row1 = "";    // how row 1 starts at the end, when it matters
  };
  const std::string full(255, 'x');
  const Case cases[] = {
      {"Enter on an empty line ends it at both ends", mirrored(), "\r", "", "", {""}, "\r\n", "\n"},
      {"erase on an empty line writes nothing", mirrored(), "\b\a\r", "", "", {""}, "\r\n", "\n"},
      {"erase takes the last character back on both screens",
       mirrored(),
       "ab\bc\r",
       "",
       "",
       {"ac"},
       "ab\b \bc\r\n",
       "ab\x1d \x1d"
       "c\n",
       "",
       "ac "},
      {"DEL from the caller erases like Backspace",
       mirrored(),
       "",
       "\x7fGAMX\x7f"
       "E.ZIPP\x7f\r",
       "",
       {"GAME.ZIP"},
       "GAMX\b \bE.ZIPP\b \b\r\n",
       "GAMX\x1d \x1d"
       "E.ZIPP\x1d \x1d\n"},
      {"DEL from the keyboard erases like Backspace",
       mirrored(),
       "\x7fGAMX\x7f"
       "E.ZIPP\x7f\r",
       "",
       "",
       {"GAME.ZIP"},
       "GAMX\b \bE.ZIPP\b \b\r\n",
       "GAMX\x1d \x1d"
       "E.ZIPP\x1d \x1d\n"},
      // The operator's screen never showed the characters: nothing to take back there.
      {"no local erase without a local copy",
       plain,
       "a\b",
       "x\b\r",
       "",
       {""},
       "a\b \bx\b \b\r\n",
       "menu ",
       "menu ",
       "menu  "},
      {"a full line echoes but keeps no more",
       mirrored(),
       full + "yz\r" + full + "x\b\r",
       "",
       "",
       {full, std::string(254, 'x')},
       full + "yz\r\n" + full + "x\b \b\r\n",
       full + "yz\n" + full + "x\x1d \x1d\n"},
      {"queued answers are echoed as if typed",
       mirrored(),
       "1;2\r",
       "",
       "",
       {"1", "2"},
       "1;2\r\n2\r\n",
       "1;2\n2\n"},
      {"queued answers, then the keyboard, then the caller",
       plain,
       "k",
       "s\r",
       "q\r",
       {"q", "ks"},
       "q\r\nks\r\n",
       ""},
      {"local mode reads only the keyboard",
       {.local = true, .ansi = false},
       "k\r",
       "s\r",
       "",
       {"k"},
       "",
       "k\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f(c.visit);
    // Even a line that happens to be open is left alone in local mode.
    if (c.visit.local) f.fake.link.isOpen = true;
    f.fake.console.print(c.before);
    f.door.terminal.typeAhead = c.typeAhead;
    f.fake.keyboard.type(c.keyboard);
    f.fake.link.feed(c.fromLine);
    for (const std::string& answer : c.answers) EXPECT_EQ(editLine(f.door), answer);
    EXPECT_EQ(f.fake.link.sent, c.sent);
    EXPECT_EQ(f.fake.console.transcript, c.transcript);
    if (!c.row1.empty()) {
      EXPECT_EQ(f.fake.console.rowText(1).substr(0, c.row1.size()), c.row1);
    }
  }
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
    EXPECT_EQ(f.fake.link.sent, (c.kept ? c.key : "") + "\r\n") << "code " << int(c.key[0]);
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
    f.fake.link.feed(c.sent);
    std::string echo;
    for (const std::string& line : c.lines) {
      EXPECT_EQ(editLine(f.door), line) << c.name;
      echo += line + "\r\n";
    }
    EXPECT_EQ(f.fake.link.sent, echo) << c.name;
    EXPECT_TRUE(f.fake.link.incoming.empty()) << c.name;
  }
}

// The further answers come from the queue, and once it is empty the
// keyboard answers again.
TEST(LineEditorTest, SemicolonsQueueTheFurtherAnswers) {
  struct Case {
    std::string typed;
    std::string line;
    std::vector<std::string> next;
  };
  const Case cases[] = {
      {"3", "3", {}},    {"3;abc;d", "3", {"abc", "d"}}, {";", "", {""}}, {"a;;", "a", {"", ""}},
      {"a;", "a", {""}},
  };
  for (const Case& c : cases) {
    DoorFixture f({.ansi = false});
    f.fake.keyboard.type(c.typed + "\r");
    EXPECT_EQ(editLine(f.door), c.line) << c.typed;
    for (const std::string& next : c.next) {
      EXPECT_EQ(editLine(f.door), next) << c.typed;
    }
    f.fake.keyboard.type("z\r");
    EXPECT_EQ(editLine(f.door), "z") << c.typed;
  }
}

TEST(LineEditorTest, QueueIsBounded) {
  DoorFixture f({.ansi = false});
  f.door.terminal.typeAhead = std::string(32767, 'q');
  f.door.terminal.typeAhead.back() = '\r';
  // Nothing the caller types can make the queue grow past its limit: the
  // answer "b" queued behind the full queue is dropped.
  f.door.terminal.typeAhead.insert(0, "a;b\r");
  EXPECT_EQ(editLine(f.door), "a");
  EXPECT_EQ(editLine(f.door).find_first_not_of('q'), std::string::npos);
  f.fake.keyboard.type("z\r");
  EXPECT_EQ(editLine(f.door), "z");
}

TEST(LineEditorTest, CharactersArrivingLaterAreTaken) {
  DoorFixture f({.ansi = false});
  f.fake.clock.at(2500, [&] { f.fake.link.feed("hi\r"); });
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
    f.fake.link.carrier = false;
    f.door.terminal.typeAhead = c.typeAhead;
    f.fake.keyboard.type(c.typed);
    EXPECT_TRUE(f.ends([&] { editLine(f.door); }));
    EXPECT_EQ(f.fake.link.sent, c.sent);
  }
}

TEST(LineEditorTest, ReceiveFaultIsADeviceError) {
  DoorFixture f({.ansi = false});
  f.fake.link.feed("x");
  f.fake.link.failNextRead = true;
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
    EXPECT_EQ(f.fake.link.sent, c.echo + "NO INPUT IN " + c.limit +
                                    " MINUTES! YOU'RE LOGGED OFF!\r\n"
                                    "         Vorbeck Returning you to the Example BBS\r\n")
        << c.limit;
    EXPECT_EQ(f.fake.clock.steadyMillis(), c.messageAtMillis + 3000) << c.limit;
    // Blocked between passes instead of spinning.
    EXPECT_LT(f.fake.clock.waits(), 100) << c.limit;
  }
}

// A limit beyond any number starts the visit and is error 6 at the first
// line, before anything is sent.
TEST(LineEditorTest, IdleLimitBeyondAnyNumberIsAnOverflowAtTheFirstLine) {
  DoorFixture f({.ansi = false, .idleLimitText = "1E39"});
  EXPECT_EQ(raisedBy([&] { editLine(f.door); }).code, kOverflow);
  EXPECT_EQ(f.fake.link.sent, "");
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
    armTimer(f.door.events, f.door.clock, 1, onClockTick);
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
  remote.fake.clock.at(2000, [&] { remote.fake.link.feed("s\r"); });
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
