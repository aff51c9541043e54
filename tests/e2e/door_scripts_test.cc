// The scripts a BBS starts in place of the program (examples/run and
// examples/check), run as a BBS runs them: from the BBS's own directory, on
// the caller's pseudo-terminal, with the node's drop file; and the one cron
// runs (examples/resend).

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/visit.h"
#include "fakes/scratch_directory.h"

namespace door::e2e {
namespace {

// The caller's record in the node's drop file, apart from the one KVRN.CFG
// names, so the visit log tells which of the two the door read.
constexpr const char* kNodeCaller = "Grace Hopper";

// A BBS's directory's files: a door directory in it, holding the example
// script, and the node's drop file beside it.
std::map<std::string, std::string> scriptFiles(const std::string& doorDirectory,
                                               const std::string& script, const VisitFiles& files) {
  std::map<std::string, std::string> bytes;
  for (const auto& [name, text] : doorFiles(files)) bytes[doorDirectory + "/" + name] = text;
  bytes[doorDirectory + "/" + script] = fileText(std::filesystem::path(KVRN_EXAMPLES_DIR) / script);
  CallerRecord nodeCaller = files.caller;
  nodeCaller.name = kNodeCaller;
  bytes["node1/NODE1.DAT"] = dropRecord(nodeCaller);
  return bytes;
}

// The programs just built first on PATH.
std::string pathWithThePrograms() {
  return std::string(KVRN_BUILD_DIR) + ":" + std::getenv("PATH");
}

// The script started from the BBS's directory, as the BBS starts it.
SessionSetup scriptSetup(const std::string& doorDirectory, const std::string& script,
                         std::vector<std::string> arguments, const VisitFiles& files) {
  SessionSetup setup;
  setup.program = doorDirectory + "/" + script;
  setup.arguments = std::move(arguments);
  setup.files = scriptFiles(doorDirectory, script, files);
  setup.callerOnOwnTerminal = true;
  setup.environment["PATH"] = pathWithThePrograms();
  return setup;
}

VisitFiles ownTerminalFiles() {
  VisitFiles files;
  files.config.port = "/dev/stdin";
  return files;
}

struct RunCase {
  const char* name;
  const char* doorDirectory;
  std::vector<std::string> arguments;  // "NODE" stands for the drop file's path
  const char* program;                 // the program the visit shows
};

void PrintTo(const RunCase& c, std::ostream* out) {
  *out << c.name;
}

class RunScriptTest : public ::testing::TestWithParam<RunCase> {};

// The run script starts the door in the directory the script is in, with
// the drop file the BBS names (a relative path taken from where the BBS
// started it) and the visit log there; the program is the first
// argument's, else the door directory's name's.
TEST_P(RunScriptTest, StartsTheDoorInItsDirectoryWithTheDropFileAndTheLog) {
  const RunCase& c = GetParam();
  const VisitFiles files = ownTerminalFiles();
  SessionSetup setup = scriptSetup(c.doorDirectory, "run", {}, files);
  for (const std::string& argument : c.arguments) {
    setup.arguments.push_back(argument == "NODE" ? "node1/NODE1.DAT" : argument);
  }
  ScriptedVisit visit(c.program, files, setup);
  visit.leave();
  visit.ended();

  const std::string log =
      visit.door().readFile(std::string(c.doorDirectory) + "/visits.log").value_or("");
  EXPECT_NE(log.find(std::string(c.program) + "["), std::string::npos) << log;
  EXPECT_NE(log.find("start caller \"" + std::string(kNodeCaller) + "\""), std::string::npos)
      << log;
  EXPECT_NE(log.find("end choice 4"), std::string::npos) << log;
  EXPECT_FALSE(visit.door().readFile("visits.log")) << "a log in the BBS's directory";
}

INSTANTIATE_TEST_SUITE_P(
    ProgramChosen, RunScriptTest,
    ::testing::Values(RunCase{"ByDefault", "vorbeck", {"NODE"}, "KVRN2"},
                      RunCase{"ByArgument", "door", {"KVRN1", "NODE"}, "KVRN1"},
                      RunCase{"ByDirectoryName", "Quandrel", {"NODE"}, "KVRN1"},
                      RunCase{
                          "ByArgumentOverTheDirectory", "quandrel", {"KVRN2", "NODE"}, "KVRN2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A BBS that pumps the door's output to the caller one byte at a time and
// looks for the program's end before each byte, as WWIV does: once the
// program has ended, what it wrote and the BBS has not read is dropped.
// Sends Enter once the text asking for it has come.
std::string pumpLikeABbs(DoorSession& door, const std::string& askingForEnter) {
  std::string shown;
  bool enterSent = false;
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!door.waitForExit(Millis(0)) && std::chrono::steady_clock::now() < giveUp) {
    pollfd entry{door.callerFd(), POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    char byte;
    if (::read(door.callerFd(), &byte, 1) == 1) shown += byte;
    if (!enterSent && shown.ends_with(askingForEnter)) {
      door.send("\r");
      enterSent = true;
    }
  }
  return shown;
}

// What the caller's terminal got, its pseudo-terminal's number (which
// differs from run to run) left out.
std::string withoutTerminalNumber(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("/dev/pts/[0-9]+"), "/dev/pts/N");
}

// The check script's report reaches the caller whole under such a BBS: the
// script waits for Enter after it, so nothing is left unread at its end.
// The whole report is the one the program itself gives on the same door
// directory, read to its end.
TEST(CheckScriptTest, TheWholeReportShowsUnderABbsThatDropsOutputAtTheEnd) {
  SessionSetup setup = scriptSetup("quandrel", "check", {"node1/NODE1.DAT"}, ownTerminalFiles());
  setup.drainCaller = false;
  DoorSession script(setup);
  const std::string shown = pumpLikeABbs(script, "Press Enter to go back. ");
  ASSERT_EQ(script.waitForExit(), 0) << printable(shown);

  SessionSetup direct;
  direct.program = programPath("KVRN1");
  direct.arguments = {"--check", "--drop-file", script.directory() + "/node1/NODE1.DAT", "--log",
                      "visits.log"};
  direct.sharedDirectory = script.directory() + "/quandrel";
  direct.callerOnOwnTerminal = true;
  DoorSession check(direct);
  ASSERT_EQ(check.waitForExit(), 0);
  check.settle();
  const std::string report = check.callerBytes();
  ASSERT_NE(report.find(kNodeCaller), std::string::npos) << printable(report);
  // After it, the Enter the terminal echoed.
  const std::string whole = withoutTerminalNumber(report) + "Press Enter to go back. ";
  EXPECT_EQ(printable(withoutTerminalNumber(shown).substr(0, whole.size())), printable(whole));
}

// Run by cron, from the home directory with no terminal, the resend script
// hands the door directory's kept requests over there, with the program
// the directory's name chooses, and logs them in the directory's visit log.
TEST(ResendScriptTest, HandsTheKeptRequestsOverInItsDirectory) {
  fakes::ScratchDirectory home("kvrn-resend");
  const std::filesystem::path door = home.path() / "quandrel";
  std::map<std::string, std::string> files = scriptFiles("quandrel", "resend", ownTerminalFiles());
  files["quandrel/UNSENT.LOG"] = "GAME.ZIP 2 2400 VOL7\r\n";
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories((home.path() / name).parent_path());
    std::ofstream(home.path() / name, std::ios::binary) << bytes;
  }
  std::filesystem::permissions(door / "resend", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);

  const std::string command = "cd '" + home.string() + "' && PATH='" + pathWithThePrograms() +
                              "' quandrel/resend </dev/null >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileText(door / "ARGS.TXT"), "[GAME.ZIP]\n[2]\n[2400]\n[VOL7]\n");
  EXPECT_EQ(fileText(door / "UNSENT.LOG").find("GAME.ZIP"), std::string::npos);
  const std::string log = fileText(door / "visits.log");
  EXPECT_NE(log.find("KVRN1["), std::string::npos) << log;
  EXPECT_NE(log.find("GAME.ZIP 2 2400 VOL7"), std::string::npos) << log;
}

}  // namespace
}  // namespace door::e2e
