#include "menu/restore_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/visit_log.h"
#include "fakes/menu_door.h"
#include "fakes/raised_error.h"
#include "menu/main_menu.h"
#include "platform/errors.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::attributeOfRow;
using fakes::MenuDoor;
using fakes::menuTestProfile;
using fakes::occurrences;
using fakes::raisedBy;
using fakes::RaisedError;

constexpr char kRestored[] = "                   Your File Should Be Restored";
using Words = std::vector<std::string>;

// The batch file's run: its interpreter, the file, the arguments.
std::vector<Words> batchRun(Words arguments) {
  arguments.insert(arguments.begin(), {"/bin/sh", "KVRN3.BAT"});
  return {arguments};
}

// The visit log's events, each without its time stamp and program.
std::vector<std::string> logEvents(const MenuDoor& menu) {
  std::vector<std::string> events;
  for (const std::string& line : menu.fake.log.lines)
    events.push_back(line.substr(line.find(": ") + 2));
  return events;
}

// One request answered with the typed keys; the closing answer goes back to
// the menu.
void request(MenuDoor& menu, const std::string& keys) {
  menu.type(keys);
  takeRestoreRequest(menu.door);
}

TEST(RestoreRequestTest, BuildsTheBatchCommandLine) {
  struct Case {
    const char* name;
    std::string port;
    std::string baud;
    std::string keys;
    Words arguments;
  };
  const Case cases[] = {
      {"empty second answer", "COM2", " 2400", "GAME.ZIP\r\rN\r", {"GAME.ZIP", "2", "2400"}},
      {"second answer", "COM2", " 2400", "GAME.ZIP\rVOL7\rN\r", {"GAME.ZIP", "2", "2400", "VOL7"}},
      {"local mode", "COM0", " 19200", "A.ZIP\rV\rN\r", {"A.ZIP", "0", "19200", "V"}},
      {"blank inside", "COM1", " 2400", "MY FILE\rV\rN\r", {"MY", "FILE", "1", "2400", "V"}},
      {"an empty record's rate keeps its place",
       "COM2",
       std::string(5, '\0'),
       "GAME.ZIP\rVOL7\rN\r",
       {"GAME.ZIP", "2", "", "VOL7"}},
      {"shell characters",
       "COM2",
       " 2400",
       "$(rm x)|a>b\r`c`;d\rN\r",
       {"$(rm", "x)|a>b", "2", "2400", "`c`"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    menu.door.state.config.portName = c.port;
    menu.door.state.caller.baudText = c.baud;
    request(menu, c.keys);
    EXPECT_EQ(menu.fake.runner.runs, batchRun(c.arguments));
    EXPECT_FALSE(menu.fake.files.exists("PENDQ.DAT"));
  }
}

TEST(RestoreRequestTest, HandsOffThroughPendqDat) {
  MenuDoor menu(menuTestProfile());
  menu.file("PENDQ.DAT") = "OLD\r\nOLDER\r\n";
  std::vector<bool> handOffThere;
  std::vector<bool> timerOn;
  menu.fake.runner.onRun = [&](const Words&) {
    handOffThere.push_back(menu.fake.files.exists("PENDQ.DAT"));
    timerOn.push_back(menu.door.events.timerOn);
    return 0;
  };
  armTimer(menu.door.events, menu.door.clock, 1, [](Door&) {});
  request(menu, "GAME.ZIP\r\rN\r");
  // Both lines, then deleted before the batch file runs.
  using Removed = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(menu.fake.files.removed, (Removed{{"PENDQ.DAT", "GAME.ZIP\r\n \r\n"}}));
  EXPECT_EQ(handOffThere, std::vector<bool>{false});
  // The tick runs up to the batch file and stays off after it.
  EXPECT_EQ(timerOn, std::vector<bool>{true});
  EXPECT_FALSE(menu.door.events.timerOn);

  const std::string& transcript = menu.transcript();
  EXPECT_TRUE(transcript.starts_with("File name? GAME.ZIP\nVolume? \n"));
  EXPECT_NE(transcript.find(std::string(kRestored) + "\nAgain (Y/N)? N\n"), std::string::npos);
  const ScreenModel& screen = menu.fake.console;
  EXPECT_EQ(attributeOfRow(screen, "File name? "), 7);
  EXPECT_EQ(attributeOfRow(screen, "Volume? "), 1);
  EXPECT_EQ(attributeOfRow(screen, kRestored), 4);
  EXPECT_EQ(attributeOfRow(screen, "Again (Y/N)? "), 9);
}

TEST(RestoreRequestTest, RefusesEmptyAnswersAndWildcards) {
  struct Case {
    std::string answer;
    std::string message;
    int attribute;
  };
  const std::string empty = "               Sorry You Must Enter Something";
  const std::string wildcard = "                   Sorry No Wildcard Characters";
  const Case cases[] = {
      // Blanks alone are no word for the batch file: the port digit would
      // take the file name's place.
      {"", empty, 7},           {"   ", empty, 7},
      {"*.ZIP", wildcard, 28},  {"GA?E.ZIP", wildcard, 28},
      {"GAME.*", wildcard, 28}, {"?", wildcard, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    MenuDoor menu(menuTestProfile());
    menu.file("PENDQ.DAT") = "OLD\r\nOLDER\r\n";
    armTimer(menu.door.events, menu.door.clock, 1, [](Door&) {});
    request(menu, c.answer + "\rN\r");
    EXPECT_EQ(menu.file("PENDQ.DAT"), c.answer + "\r\n");
    EXPECT_TRUE(menu.fake.runner.runs.empty());
    EXPECT_TRUE(menu.door.events.timerOn);
    EXPECT_EQ(menu.transcript(),
              "File name? " + c.answer + "\n" + c.message + "\nAgain (Y/N)? N\n");
    EXPECT_EQ(attributeOfRow(menu.fake.console, c.message), c.attribute);
  }
}

TEST(RestoreRequestTest, SecondRequestBuildsTheSameLine) {
  MenuDoor menu(menuTestProfile());
  request(menu, "GAME.ZIP\rVOL7\rN\r");
  request(menu, "GAME.ZIP\rVOL7\rN\r");
  const auto& runs = menu.fake.runner.runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(RestoreRequestTest, TypeAheadRunsAWholeRequestFromTheMenu) {
  MenuDoor menu(vorbeckProfile());
  menu.type("3;GAME.ZIP;VOL7;N\r4\r");
  EXPECT_THROW(runMainMenu(menu.door), DoorEnded);
  EXPECT_EQ(menu.fake.runner.runs, batchRun({"GAME.ZIP", "2", "LOCAL", "VOL7"}));
  EXPECT_EQ(occurrences(menu.transcript(), "Choice? "), 2);
  EXPECT_TRUE(menu.fake.keyboard.keys.empty());
}

// Answers of any length the line editor takes reach the batch file whole.
TEST(RestoreRequestTest, LongAnswersAreHandedOverWhole) {
  MenuDoor menu(menuTestProfile());
  const std::string name(58, 'F');
  const std::string note(255, 'E');
  request(menu, name + "\r" + note + "\rN\r");
  EXPECT_EQ(menu.fake.runner.runs, batchRun({name, "2", "LOCAL", note}));
  EXPECT_NE(menu.transcript().find(kRestored), std::string::npos);
}

// PENDQ.DAT only hands the request over: when it cannot be written or
// deleted the operator is told, the caller still gets the second question
// and the batch file still runs with both answers.
TEST(RestoreRequestTest, HandOffFileFailuresDoNotStopTheRequest) {
  struct Case {
    const char* name;
    std::function<void(fakes::FakeFiles&)> fault;
    std::string told;
  };
  const Case cases[] = {
      {"a directory of that name", [](fakes::FakeFiles& f) { f.directories.insert("PENDQ.DAT"); },
       "PENDQ.DAT not written: Error 75: Path/File access error (PENDQ.DAT)"},
      {"disk full", [](fakes::FakeFiles& f) { f.failingCloses.insert("PENDQ.DAT"); },
       "PENDQ.DAT not written: Error 61: Disk full (PENDQ.DAT)"},
      {"not deleted", [](fakes::FakeFiles& f) { f.failingRemoves.insert("PENDQ.DAT"); },
       "PENDQ.DAT not deleted (Error 70: Permission denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    c.fault(menu.fake.files);
    request(menu, "GAME.ZIP\rVOL7\rN\r");
    EXPECT_EQ(menu.fake.runner.runs, batchRun({"GAME.ZIP", "2", "LOCAL", "VOL7"}));
    const std::string& transcript = menu.transcript();
    EXPECT_NE(transcript.find(c.told + "\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("Volume? VOL7\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(kRestored), std::string::npos);
    EXPECT_EQ(menu.fake.systemLog.texts(),
              std::vector<std::string>{"request \"GAME.ZIP\" \"VOL7\" exit 0, " + c.told});
  }
  // A refused answer the file did not take is refused as ever.
  MenuDoor menu(menuTestProfile());
  menu.fake.files.failingCloses.insert("PENDQ.DAT");
  request(menu, "*.ZIP\rN\r");
  EXPECT_TRUE(menu.fake.runner.runs.empty());
  EXPECT_NE(menu.transcript().find("Sorry No Wildcard Characters"), std::string::npos);
}

// A batch file the door ended before it finished (a signal to the door,
// or the hang-up grace ran out) has not had its request, nor one that said
// "try again later" (status 75): it is kept. Any other status is an end.
TEST(RestoreRequestTest, RequestTheBatchFileDidNotTakeIsKept) {
  const struct {
    std::string endedBy;
    int status;
    std::string why;   // for the operator and the system log
    std::string said;  // the visit log's outcome; empty: not kept
  } cases[] = {
      {"SIGTERM", 143, "KVRN3.BAT ended by SIGTERM", "exit 143 (ended by SIGTERM)"},
      {"hang-up", 0, "KVRN3.BAT ended by hang-up", "exit 0 (ended by hang-up)"},
      {"", 75, "KVRN3.BAT: try again later", "exit 75 (try again later)"},
      {"", 74, "", ""},
      {"", 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    MenuDoor menu(menuTestProfile());
    menu.door.state.options.logPath = "visits.log";
    menu.door.visitLog.open();
    menu.fake.runner.end.endedBy = c.endedBy;
    menu.fake.runner.end.exitStatus = c.status;
    request(menu, "GAME.ZIP\rVOL7\rN\r");
    const std::string request = "request \"GAME.ZIP\" \"VOL7\" ";
    if (c.said.empty()) {
      EXPECT_FALSE(menu.fake.files.exists("UNSENT.LOG"));
      EXPECT_TRUE(menu.fake.systemLog.messages.empty());
      EXPECT_EQ(logEvents(menu),
                std::vector<std::string>{request + "exit " + std::to_string(c.status)});
      continue;
    }
    EXPECT_EQ(menu.file("UNSENT.LOG"), "GAME.ZIP 2 LOCAL VOL7\r\n");
    EXPECT_NE(
        menu.transcript().find(c.why + ": request GAME.ZIP 2 LOCAL VOL7 kept in UNSENT.LOG\n"),
        std::string::npos)
        << menu.transcript();
    EXPECT_EQ(menu.fake.systemLog.texts(),
              std::vector<std::string>{"request kept in UNSENT.LOG (" + c.why +
                                       "): \"GAME.ZIP 2 LOCAL VOL7\""});
    EXPECT_EQ(logEvents(menu), std::vector<std::string>{request + c.said + " kept in UNSENT.LOG"});
  }
}

// A signal, a hang-up or the caller gone while the batch file runs: the
// door ends at once and the batch file goes on without it. Its end is
// reported after the door's, by the process that held it: the request's
// line then, and UNSENT.LOG only for a request the batch file did not take.
TEST(RestoreRequestTest, BatchFileThatGoesOnIsReportedAfterTheDoor) {
  const struct {
    const char* name;
    ProgramEnd later;
    std::string said;
    bool kept;
  } cases[] = {
      {"ended on its own", {0, "", {"restored"}, 0, false, 0}, "exit 0", false},
      {"past the grace",
       {143, "the grace after SIGTERM", {}, 0, false, 0},
       "exit 143 (ended by the grace after SIGTERM) kept in UNSENT.LOG",
       true},
      {"try again later",
       {75, "", {}, 0, false, 0},
       "exit 75 (try again later) kept in UNSENT.LOG",
       true},
      {"could not start",
       {0, "", {}, 0, false, kFileNotFound},
       "not run (/bin/sh: Error 53: File not found) kept in UNSENT.LOG",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    menu.door.state.options.logPath = "visits.log";
    menu.door.visitLog.open();
    menu.fake.runner.end.goesOn = true;
    menu.fake.runner.onRun = [&](const Words&) {
      menu.fake.env.terminate = true;
      return 0;
    };
    menu.type("GAME.ZIP\rVOL7\rN\r");
    EXPECT_TRUE(menu.ends([&] { takeRestoreRequest(menu.door); }));
    EXPECT_EQ(menu.transcript().find(kRestored), std::string::npos);
    EXPECT_TRUE(logEvents(menu).empty());
    EXPECT_FALSE(menu.fake.files.exists("UNSENT.LOG"));
    ASSERT_TRUE(menu.fake.runner.endAfterDoor);
    menu.fake.runner.endAfterDoor(c.later);
    const std::string request = "request \"GAME.ZIP\" \"VOL7\" " + c.said;
    ASSERT_FALSE(logEvents(menu).empty());
    EXPECT_EQ(logEvents(menu)[0], request);
    EXPECT_EQ(menu.fake.files.exists("UNSENT.LOG"), c.kept);
    if (c.kept) {
      EXPECT_EQ(menu.file("UNSENT.LOG"), "GAME.ZIP 2 LOCAL VOL7\r\n");
    }
  }
}

// From the second answer's Enter on, the request is in hand: however the
// door ends before the batch file has started (a signal at the line end,
// after PENDQ.DAT has its second line, after it is deleted; F8 there), the
// batch file is started to go on without the door, once, with the
// request; where it cannot start, the request is kept.
TEST(RestoreRequestTest, RequestInHandIsHandedOverWhateverEndsTheDoor) {
  struct Case {
    const char* name;
    std::function<void(MenuDoor&)> arrange;
  };
  const Case cases[] = {
      {"a signal at the second answer's line end",
       [](MenuDoor& m) {
         m.fake.env.terminateWhen = [&m] { return m.fake.keyboard.keys.empty(); };
       }},
      {"a signal once PENDQ.DAT has both answers",
       [](MenuDoor& m) {
         m.fake.env.terminateWhen = [&m] { return m.file("PENDQ.DAT") == "GAME.ZIP\r\nVOL7\r\n"; };
       }},
      {"a signal once PENDQ.DAT is deleted",
       [](MenuDoor& m) {
         m.fake.env.terminateWhen = [&m] { return !m.fake.files.removed.empty(); };
       }},
      {"a hang-up once PENDQ.DAT is deleted",
       [](MenuDoor& m) {
         m.fake.env.signal = "SIGHUP";
         m.fake.env.terminateWhen = [&m] { return !m.fake.files.removed.empty(); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    c.arrange(menu);
    menu.type("GAME.ZIP\rVOL7\r");
    EXPECT_TRUE(menu.ends([&] { takeRestoreRequest(menu.door); }));
    EXPECT_EQ(menu.fake.runner.runs, batchRun({"GAME.ZIP", "2", "LOCAL", "VOL7"}));
    EXPECT_EQ(menu.fake.runner.leftAtOnce, std::vector<bool>{true});
    EXPECT_FALSE(menu.fake.files.exists("UNSENT.LOG"));
    ASSERT_TRUE(menu.fake.runner.endAfterDoor);
  }

  // F8 there: the goodbye, then the batch file, as the door ends.
  MenuDoor menu(menuTestProfile());
  menu.fake.env.terminateWhen = [&menu] {
    if (!menu.fake.files.removed.empty() && menu.fake.keyboard.hotKeys == 0 &&
        menu.fake.runner.runs.empty()) {
      menu.fake.keyboard.pressF8();
    }
    return false;
  };
  menu.type("GAME.ZIP\rVOL7\r");
  EXPECT_TRUE(menu.ends([&] { takeRestoreRequest(menu.door); }));
  EXPECT_EQ(menu.fake.runner.runs, batchRun({"GAME.ZIP", "2", "LOCAL", "VOL7"}));

  // Without a batch file the request is kept on the way out.
  MenuDoor missing(menuTestProfile());
  missing.fake.files.contents.erase("KVRN3.BAT");
  missing.fake.env.terminateWhen = [&missing] { return !missing.fake.files.removed.empty(); };
  missing.type("GAME.ZIP\rVOL7\r");
  EXPECT_TRUE(missing.ends([&] { takeRestoreRequest(missing.door); }));
  EXPECT_EQ(missing.file("UNSENT.LOG"), "GAME.ZIP 2 LOCAL VOL7\r\n");
}

// When UNSENT.LOG does not take the request either, the operator is told
// so, and the system log has the request.
TEST(RestoreRequestTest, RequestUnsentLogDoesNotTakeIsToldAndGoesToTheSystemLog) {
  MenuDoor menu(menuTestProfile());
  menu.fake.files.contents.erase("KVRN3.BAT");
  menu.fake.files.failingCloses.insert("UNSENT.LOG");
  request(menu, "GAME.ZIP\rx\"y\rN\r");
  const std::string& transcript = menu.transcript();
  EXPECT_NE(
      transcript.find("KVRN3.BAT not found: request GAME.ZIP 2 LOCAL x\"y not kept: Error 61: "
                      "Disk full (UNSENT.LOG)\n"),
      std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("kept in UNSENT.LOG"), std::string::npos);
  ASSERT_EQ(menu.fake.systemLog.messages.size(), 1u);
  EXPECT_EQ(menu.fake.systemLog.messages[0].first, SystemLog::Priority::error);
  EXPECT_EQ(menu.fake.systemLog.messages[0].second,
            "request not kept (KVRN3.BAT not found; UNSENT.LOG: Error 61: Disk full "
            "(UNSENT.LOG)): \"GAME.ZIP 2 LOCAL x\\\"y\"");
}

// Another node's door in the same directory rewrites, empties or deletes
// PENDQ.DAT while this caller thinks about the note: the batch file still
// gets this caller's two answers.
TEST(RestoreRequestTest, HandsOverTheAnswersAsWrittenWhateverTheFileHoldsLater) {
  const struct {
    const char* name;
    std::optional<std::string> handOff;
  } cases[] = {{"rewritten", "OTHER.ZIP\r\nVOL9\r\n"}, {"emptied", ""}, {"deleted", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    menu.type("GAME.ZIP\r");
    menu.fake.clock.onNextWait([&] {
      menu.fake.files.contents.erase("PENDQ.DAT");
      if (c.handOff) menu.file("PENDQ.DAT") = *c.handOff;
      menu.type("VOL7\rN\r");
    });
    request(menu, "");
    EXPECT_EQ(menu.fake.runner.runs, batchRun({"GAME.ZIP", "2", "LOCAL", "VOL7"}));
    EXPECT_NE(menu.transcript().find(kRestored), std::string::npos);
    EXPECT_FALSE(menu.fake.files.exists("PENDQ.DAT"));
  }
}

// Without a batch file to run (or an interpreter for it) the caller hears
// the usual texts, but the operator is told and the request is kept, one
// line a request, in UNSENT.LOG.
TEST(RestoreRequestTest, RequestNotHandedOverIsToldAndKept) {
  const struct {
    const char* name;
    bool batchFile;
    std::string comspec;
    std::string problem;
  } cases[] = {
      {"no batch file", false, "", "KVRN3.BAT not found"},
      {"no interpreter", true, "/no/shell", "/no/shell: Error 53: File not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDoor menu(menuTestProfile());
    if (!c.batchFile) menu.fake.files.contents.erase("KVRN3.BAT");
    menu.fake.env.variables["COMSPEC"] = c.comspec;
    menu.fake.runner.missing.insert("/no/shell");
    menu.file("UNSENT.LOG") = "OLD.ZIP 2 LOCAL V\r\n";
    request(menu, "GAME.ZIP\rVOL7\rN\r");
    request(menu, "MY FILE\r\rN\r");
    EXPECT_EQ(menu.file("UNSENT.LOG"),
              "OLD.ZIP 2 LOCAL V\r\nGAME.ZIP 2 LOCAL VOL7\r\nMY FILE 2 LOCAL\r\n");
    const std::string& transcript = menu.transcript();
    EXPECT_NE(
        transcript.find("Volume? VOL7\n" + c.problem +
                        ": request GAME.ZIP 2 LOCAL VOL7 kept in UNSENT.LOG\n" + kRestored + "\n"),
        std::string::npos)
        << transcript;
    EXPECT_EQ(occurrences(transcript, kRestored), 2);
  }
}

// An F8 pressed while the batch file runs does not end the visit: the
// caller hears that the file should be restored and gets the closing
// question.
TEST(RestoreRequestTest, HotKeyWhileTheBatchFileRunsIsDropped) {
  MenuDoor menu(menuTestProfile());
  menu.fake.runner.onRun = [&](const Words&) {
    menu.fake.keyboard.pressF8();
    return 0;
  };
  menu.type("GAME.ZIP\rVOL7\rN\r");
  EXPECT_NO_THROW(takeRestoreRequest(menu.door));
  EXPECT_NE(menu.transcript().find(std::string(kRestored) + "\nAgain (Y/N)? N\n"),
            std::string::npos);
}

// KVRN2 leaves on Y, KVRN1 goes round again on Y.
TEST(RestoreRequestTest, ClosingAnswerMeansWhatTheProfileSays) {
  struct Program {
    const VariantProfile& profile;
    bool yesLeaves;
  };
  struct Answer {
    std::string text;
    bool yes;
  };
  const Program programs[] = {{vorbeckProfile(), true}, {quandrelProfile(), false}};
  const Answer answers[] = {
      {"Y", true},   {"y", true},   {"N", false},   {"", false},
      {" Y", false}, {"Y ", false}, {"yes", false}, {"YY", false},
  };
  for (const Program& program : programs) {
    for (const Answer& answer : answers) {
      SCOPED_TRACE(program.profile.title + " answer '" + answer.text + "'");
      MenuDoor menu(program.profile);
      menu.type(answer.text + "\r");
      if (answer.yes == program.yesLeaves) {
        EXPECT_THROW(askAgainOrExit(menu.door), DoorEnded);
      } else {
        EXPECT_NO_THROW(askAgainOrExit(menu.door));
      }
      EXPECT_TRUE(
          menu.transcript().starts_with(program.profile.closingPrompt + answer.text + "\n"));
    }
  }
}

}  // namespace
}  // namespace door
