// --check run as the BBS would start the door, with the door directory and
// the caller's line of a visit: one line an item on standard output, exit
// status 1 for anything missing or wrong, and nothing sent to the caller,
// made in the directory or changed on the operator's terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/visit.h"
#include "fakes/scratch_directory.h"
#include "fakes/text_lines.h"

namespace door::e2e {
namespace {

std::vector<std::string> reportLines(std::string bytes) {
  std::erase(bytes, '\r');
  return fakes::linesOf(bytes);
}

bool hasLine(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(start); });
}

struct CheckRun {
  int status = -1;
  std::vector<std::string> lines;
  std::string report;
};

CheckRun runCheck(SessionSetup setup) {
  setup.program = programPath("KVRN2");
  setup.arguments.insert(setup.arguments.begin(), "--check");
  const std::map<std::string, std::string> files = setup.files;
  DoorSession door(setup);
  CheckRun run;
  run.status = door.waitForExit().value_or(-1);
  door.settle();
  run.report = door.consoleBytes();
  run.lines = reportLines(run.report);
  EXPECT_EQ(door.callerBytes(), "");
  EXPECT_TRUE(door.terminalGivenBack());
  // Nothing made or changed: no drop file created, no PENDQ.DAT.
  for (const auto& [name, bytes] : files) EXPECT_EQ(door.readFile(name), bytes) << name;
  EXPECT_FALSE(door.readFile("PENDQ.DAT"));
  return run;
}

TEST(CheckOptionTest, ADoorDirectoryInPlaceIsAllOkWithTheCallersLineRemote) {
  SessionSetup setup;
  setup.files = doorFiles(VisitFiles{});
  const CheckRun run = runCheck(setup);
  EXPECT_EQ(run.status, 0) << run.report;
  ASSERT_EQ(run.lines.size(), 16u) << run.report;
  for (const std::string& line : run.lines) EXPECT_TRUE(line.starts_with("ok       ")) << line;
  EXPECT_TRUE(hasLine(run.lines, "ok       port \"COM2\" (/dev/pts/")) << run.report;
  EXPECT_TRUE(hasLine(run.lines, "ok       mode: remote, the caller on \"COM2\" at \"2400 \""))
      << run.report;
}

// Before the BBS's first visit, or after a visit whose drop file the BBS
// removed, the file --drop-file names is not there: in a directory that
// is, the set-up is right.
TEST(CheckOptionTest, AnAbsentDropFileOnTheCommandLineIsTheBbssToWrite) {
  SessionSetup setup;
  setup.files = doorFiles(VisitFiles{});
  setup.files["node1/.keep"] = "";
  setup.arguments = {"--drop-file", "node1/DOOR32.SYS"};
  const CheckRun run = runCheck(setup);
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_TRUE(hasLine(run.lines,
                      "ok       drop file \"node1/DOOR32.SYS\": DOOR32.SYS format, not there now: "
                      "the BBS writes it for each visit, into node1, which is there"))
      << run.report;
}

// An editor's copy beside the door's file: the check names both and the
// one the door reads, the exact name first.
TEST(CheckOptionTest, ASecondDoorFileDifferingOnlyInLetterCaseIsNamed) {
  fakes::ScratchDirectory directory("kvrn-twins");
  for (const auto& [name, bytes] : doorFiles(VisitFiles{})) {
    std::ofstream(directory.path() / name, std::ios::binary) << bytes;
  }
  std::ofstream(directory.path() / "kvrn.cfg", std::ios::binary) << "an old copy\r\n";
  SessionSetup setup;
  setup.sharedDirectory = directory.string();
  const CheckRun run = runCheck(setup);
  EXPECT_EQ(run.status, 1) << run.report;
  EXPECT_TRUE(hasLine(run.lines,
                      "wrong    KVRN.CFG: kvrn.cfg is there too, differing only in letter case; "
                      "the door reads KVRN.CFG"))
      << run.report;
}

TEST(CheckOptionTest, ABrokenDoorDirectoryNamesEachMistakeAndExitsOne) {
  VisitFiles visit;
  visit.config.port = "COM5";
  visit.config.allowedMinutes = "thirty";
  SessionSetup setup;
  setup.files = doorFiles(visit);
  setup.files.erase("HELP.INF");
  setup.files.erase("KVRN3.BAT");
  setup.files["MAIN.MNU"] = "1\n2\n3\n4\nChoice?\nFile?\n";
  setup.environment["KVRN_COM5"] = "/dev/null";
  setup.environment["KVRN_HANGUP_GRACE"] = "abc";
  const CheckRun run = runCheck(setup);
  EXPECT_EQ(run.status, 1) << run.report;
  for (const char* mistake : {
           "wrong    KVRN.CFG item 5, minutes allowed: \"thirty\" is no number, so 0 minutes",
           "wrong    MAIN.MNU: 6 lines, seven needed (error 62 at start-up)",
           "wrong    port \"COM5\" (/dev/null): is not a terminal; a visit runs in local mode",
           "ok       mode: local, nothing goes to the port: \"COM5\" is not a terminal",
           "missing  HELP.INF (the help text, menu choice 1): not found",
           "missing  KVRN3.BAT: not found",
           "wrong    KVRN_HANGUP_GRACE \"abc\" is no whole number of seconds from 0 to 86400: "
           "after a hang-up KVRN3.BAT has the 300 seconds of the default",
       }) {
    EXPECT_TRUE(hasLine(run.lines, mistake)) << mistake << "\nin\n" << run.report;
  }
}

// A batch file with its own "#!" line: the check names the line's program
// and says when it cannot run the file. One the system's shell runs is read
// by that shell for its syntax, and CR LF line ends are named whatever the
// first line.
TEST(CheckOptionTest, TheBatchFilesOwnInterpreterIsNamedAndTried) {
  const struct {
    const char* script;
    bool executable;
    const char* line;
  } cases[] = {
      {"#!/bin/bash\necho\n", true, "ok       KVRN3.BAT: found, run by its own line #!/bin/bash"},
      {"#!/bin/bash\necho\n", false,
       "wrong    KVRN3.BAT: found, but it may not be run (no execute permission)"},
      {"#!/no/such/shell\necho\n", true,
       "wrong    KVRN3.BAT: found, but its own line #!/no/such/shell cannot be run"},
      {"function restore() {\n  echo \"$1\"\n}\nrestore \"$@\"\n", false,
       "wrong    KVRN3.BAT: found, but /bin/sh cannot read it: KVRN3.BAT: 1: Syntax error:"},
      {"#!/bin/sh\nif true; then\n  echo\n", true,
       "wrong    KVRN3.BAT: found, but its own line #!/bin/sh cannot read it: KVRN3.BAT:"},
      {"#!/bin/sh\r\necho restoring\r\n", true,
       "wrong    KVRN3.BAT: found, but its lines end in CR LF: the system takes the CR as part "
       "of the #! line's program"},
      {"echo \"$1\"\n", false, "ok       KVRN3.BAT: found, run by /bin/sh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The file comes from a template, so it keeps the permissions given
    // here.
    fakes::ScratchDirectory batch("kvrn-check-batch");
    const std::filesystem::path script = batch.path() / "KVRN3.BAT";
    std::ofstream(script, std::ios::binary) << c.script;
    std::filesystem::permissions(
        script, c.executable ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
    SessionSetup setup;
    setup.files = doorFiles(VisitFiles{});
    setup.files.erase("KVRN3.BAT");
    setup.templateDirectory = batch.string();
    const CheckRun run = runCheck(setup);
    EXPECT_TRUE(hasLine(run.lines, c.line)) << run.report;
  }
}

}  // namespace
}  // namespace door::e2e
