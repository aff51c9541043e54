#include "menu/command_interpreter.h"

#include <gtest/gtest.h>

#include "core/batch_interpreter.h"
#include "fakes/door_fixture.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"

namespace door {
namespace {

using namespace std::string_literals;
using Words = std::vector<std::string>;

TEST(CommandWordsTest, SplitsAtBlanksOnly) {
  const struct {
    std::string line;
    Words words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"DEL PENDQ.DAT", {"DEL", "PENDQ.DAT"}},
      {"KVRN3.BAT GAME.ZIP 2  2400  ", {"KVRN3.BAT", "GAME.ZIP", "2", "2400"}},
      {"  lead\ttab", {"lead\ttab"}},
      {"a;b |c $(x) `y` >z &", {"a;b", "|c", "$(x)", "`y`", ">z", "&"}},
      {"KVRN3.BAT F 0 \0\0\0\0\0 X"s, {"KVRN3.BAT", "F", "0", "", "X"}},
      {"A 24\0\0 B"s, {"A", "24", "B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(commandWords(c.line), c.words) << c.line;
}

struct CommandInterpreterTest : ::testing::Test {
  fakes::DoorFixture fixture{fakes::Visit{.local = true}};
  Door& door = fixture.door;
  fakes::FakePlatform& fake = fixture.fake;
};

// A batch file is found in any case and run by COMSPEC's interpreter, else
// /bin/sh, with the other words; other names go to the path as they are.
TEST_F(CommandInterpreterTest, BatchFilesRunByTheirInterpreter) {
  fake.files.contents.erase("KVRN3.BAT");
  fake.files.contents["Kvrn3.Bat"] = "echo\n";
  const struct {
    std::string comspec;
    std::string line;
    Words argv;
  } cases[] = {
      {"", "KVRN3.BAT GAME.ZIP 2  2400 V", {"/bin/sh", "Kvrn3.Bat", "GAME.ZIP", "2", "2400", "V"}},
      {"/opt/dos/run", "kvrn3.bat A", {"/opt/dos/run", "Kvrn3.Bat", "A"}},
      {"", "echo  hello world", {"echo", "hello", "world"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fake.env.variables["COMSPEC"] = c.comspec;
    fake.runner.runs.clear();
    const CommandOutcome outcome = runCommand(door, c.line);
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(fake.runner.runs, std::vector<Words>{c.argv});
  }
  // The line is lent for each run and given back.
  EXPECT_EQ(fake.link.lends, 3);
  EXPECT_EQ(fake.link.takeBacks, 3);
}

TEST_F(CommandInterpreterTest, ExitStatusIsReported) {
  fake.files.contents["KVRN3.BAT"] = "";
  fake.runner.onRun = [](const Words&) { return 7; };
  EXPECT_EQ(runCommand(door, "KVRN3.BAT X").end.exitStatus, 7);
}

TEST_F(CommandInterpreterTest, DelDeletesThroughTheDoorsFiles) {
  fake.files.contents["PENDQ.DAT"] = "GAME.ZIP\r\n";
  fake.files.contents["other"] = "x";
  runCommand(door, "DEL pendq.dat");
  runCommand(door, "del OTHER");
  EXPECT_FALSE(fake.files.exists("PENDQ.DAT"));
  EXPECT_FALSE(fake.files.exists("other"));
  EXPECT_TRUE(fake.runner.runs.empty());
  EXPECT_EQ(fake.link.lends, 0);
}

// What cannot run is told, never an error: a failing command is not noticed.
TEST_F(CommandInterpreterTest, WhatCannotRunIsToldNotRaised) {
  fake.files.directories.insert("DIR.BAT");
  fake.runner.missing.insert("/no/shell");
  fake.runner.missing.insert("nothing-here");
  fake.files.contents["KVRN3.BAT"] = "";
  const struct {
    std::string comspec;
    std::string line;
    std::string problem;
  } cases[] = {
      {"", "MISSING.BAT GAME.ZIP", "MISSING.BAT not found"},
      {"", "DIR.BAT", "DIR.BAT not found"},
      {"/no/shell", "KVRN3.BAT A", "/no/shell: Error 53: File not found"},
      {"", "nothing-here x", "nothing-here: Error 53: File not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fake.env.variables["COMSPEC"] = c.comspec;
    const CommandOutcome outcome = runCommand(door, c.line);
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.problem, c.problem);
  }
  for (const char* line : {"DEL missing.dat", "DEL DIR.BAT", "DEL", "   "}) {
    EXPECT_NO_THROW(runCommand(door, line)) << line;
  }
  fake.files.contents["PENDQ.DAT"] = "";
  fake.files.failingRemoves.insert("PENDQ.DAT");
  EXPECT_EQ(runCommand(door, "DEL PENDQ.DAT").problem,
            "PENDQ.DAT not deleted (Error 70: Permission denied)");
  EXPECT_TRUE(fake.files.directories.count("DIR.BAT"));
  EXPECT_EQ(fake.link.lends, fake.link.takeBacks);
}

// No 124-character limit: a line of any length runs, its words whole.
TEST_F(CommandInterpreterTest, LongLinesRunWhole) {
  fake.files.contents["KVRN3.BAT"] = "";
  const std::string longWord(300, 'a');
  const CommandOutcome outcome = runCommand(door, "KVRN3.BAT " + longWord + " " + longWord);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(fake.runner.runs, (std::vector<Words>{{"/bin/sh", "KVRN3.BAT", longWord, longWord}}));
}

// A batch file's own "#!" line runs it, unless COMSPEC names another
// interpreter; the file is then named as a path, never looked up on PATH.
TEST_F(CommandInterpreterTest, BatchFileWithItsOwnLineRunsByIt) {
  const struct {
    std::string start;
    std::string comspec;
    Words argv;
  } cases[] = {
      {"#!/bin/bash\necho\n", "", {"./KVRN3.BAT", "A"}},
      {"#! /usr/bin/env bash\n", "", {"./KVRN3.BAT", "A"}},
      {"#!/bin/bash\n", "/opt/dos/run", {"/opt/dos/run", "KVRN3.BAT", "A"}},
      {" #!/bin/bash\n", "", {"/bin/sh", "KVRN3.BAT", "A"}},
      {"", "", {"/bin/sh", "KVRN3.BAT", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    fake.files.contents["KVRN3.BAT"] = c.start;
    fake.env.variables["COMSPEC"] = c.comspec;
    fake.runner.runs.clear();
    EXPECT_TRUE(runCommand(door, "KVRN3.BAT A").ran);
    EXPECT_EQ(fake.runner.runs, std::vector<Words>{c.argv});
  }
  // What cannot start is told with the line that was to run it.
  fake.files.contents["KVRN3.BAT"] = "#!/no/bash\n";
  fake.runner.missing.insert("./KVRN3.BAT");
  EXPECT_EQ(runCommand(door, "KVRN3.BAT A").problem,
            "KVRN3.BAT (#!/no/bash): Error 53: File not found");
}

TEST(BatchInterpreterTest, TakesTheOwnLinesFirstWord) {
  const struct {
    std::string start;
    BatchInterpreter::Kind kind;
    std::string program;
  } cases[] = {
      {"#!/bin/bash -e\nx", BatchInterpreter::Kind::ownLine, "/bin/bash"},
      {"#!\t/bin/sh\n", BatchInterpreter::Kind::ownLine, "/bin/sh"},
      {"#!/bin/sh", BatchInterpreter::Kind::ownLine, "/bin/sh"},
      {"#!\n", BatchInterpreter::Kind::ownLine, ""},
      {"#!/bin/sh\r\n", BatchInterpreter::Kind::ownLine, "/bin/sh\r"},
      {"echo\n", BatchInterpreter::Kind::shell, "/bin/sh"},
  };
  for (const auto& c : cases) {
    const BatchInterpreter interpreter = batchInterpreter("", c.start);
    EXPECT_EQ(interpreter.kind, c.kind) << c.start;
    EXPECT_EQ(interpreter.program, c.program) << c.start;
  }
}

// A remote caller is watched while the program runs, so a hang-up starts
// the grace; a local visit has no line to watch.
TEST_F(CommandInterpreterTest, RemoteCallerIsWatchedWhileAProgramRuns) {
  runCommand(door, "true");
  door.state.localMode = 0;
  runCommand(door, "true");
  EXPECT_EQ(fake.runner.watchedCaller, (std::vector<bool>{false, true}));
}

// The operator's F8 while a program runs does not end the visit.
TEST_F(CommandInterpreterTest, HotKeyPressedWhileAProgramRunsIsDropped) {
  fake.files.contents["KVRN3.BAT"] = "";
  fake.keyboard.type("K");
  fake.runner.onRun = [&](const Words&) {
    fake.keyboard.pressF8();
    fake.keyboard.type("X");
    return 0;
  };
  runCommand(door, "KVRN3.BAT A");
  EXPECT_FALSE(fake.keyboard.takeHotKey());
  EXPECT_EQ(fake.keyboard.keys.size(), 2u) << "other keys stay";
}

}  // namespace
}  // namespace door
