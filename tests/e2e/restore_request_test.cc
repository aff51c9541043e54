#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/caller_bytes.h"
#include "e2e/visit.h"
#include "fakes/scratch_directory.h"

namespace door::e2e {
namespace {

constexpr const char* kRestored = "                   Your File Should Be Restored";

struct ClosingCase {
  const char* program;
  const char* answer;
  bool leaves;
};

class ClosingAnswerTest : public ::testing::TestWithParam<ClosingCase> {};

// A whole request: both questions, the batch file run with the answers,
// the port digit and the rate, the hand-off file gone, then the closing
// question whose Y leaves Vorbeck but brings Quandrel's menu back.
TEST_P(ClosingAnswerTest, RequestRunsTheBatchFileThenTheAnswerDecides) {
  const ClosingCase& c = GetParam();
  VisitFiles files;
  files.caller.ansi = true;
  ScriptedVisit visit(c.program, files);

  visit.request("GAME.ZIP", "VOL7");
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[GAME.ZIP]\n[2]\n[2400]\n[VOL7]\n");
  EXPECT_FALSE(visit.door().readFile("PENDQ.DAT"));

  visit.closingAnswer(c.answer);
  if (c.leaves) {
    visit.goodbye();
    visit.ended();
    return;
  }
  // Back at the menu: a second request builds its command line afresh,
  // and the other answer leaves.
  visit.mainScreenAgain(12);
  visit.request("OTHER.ZIP", "");
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[OTHER.ZIP]\n[2]\n[2400]\n");
  visit.closingAnswer(visit.profile().yesLeavesDoor ? "Y" : "N");
  visit.goodbye();
  visit.ended();
}

INSTANTIATE_TEST_SUITE_P(EachProgram, ClosingAnswerTest,
                         ::testing::Values(ClosingCase{"KVRN2", "Y", true},
                                           ClosingCase{"KVRN2", "N", false},
                                           ClosingCase{"KVRN1", "y", false},
                                           ClosingCase{"KVRN1", "N", true}),
                         [](const auto& info) {
                           return std::string(info.param.program) +
                                  (info.param.leaves ? "Leaves" : "Stays") + "On" +
                                  info.param.answer;
                         });

// The caller's words reach the batch file as words and nothing else: no
// redirection, no expansion. A locked rate goes to the batch file as the
// door holds it, and a blank in an answer makes two words. The batch
// file's output shows on the operator's screen and never reaches the
// caller.
TEST(RestoreRequestVisitTest, AnswersAreOnlyWords) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.arguments = {"/c"};
  ScriptedVisit visit("KVRN2", files, setup);

  visit.request("MY>OUT.TXT $HOME", "`id`|x");
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[MY>OUT.TXT]\n[$HOME]\n[2]\n[19200]\n[`id`|x]\n");
  EXPECT_FALSE(visit.door().readFile("OUT.TXT"));
  EXPECT_FALSE(visit.door().readFile("x"));
  // What the batch file prints is for the operator alone.
  EXPECT_TRUE(waitForScreen(visit.door(), "BatchRecorded")) << operatorScreen(visit.door()).text();

  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
}

// One line typed at the menu answers every question of the request.
TEST(RestoreRequestVisitTest, TypeAheadRunsAWholeRequest) {
  VisitFiles files;
  files.caller.ansi = true;
  ScriptedVisit visit("KVRN2", files);
  const CallerBytes& bytes = visit.bytes();

  visit.door().send("3;GAME.ZIP;VOL7;N\r");
  visit.expect(bytes.typed("3;GAME.ZIP;VOL7;N", kMenuPromptColour) +
               bytes.prompt(files.menu.lines[5] + " ", 7) + bytes.typed("GAME.ZIP", 7) +
               bytes.prompt(files.menu.lines[6] + " ", 4) + bytes.typed("VOL7", 4) +
               bytes.line(kRestored, 1) + bytes.prompt(visit.profile().closingPrompt, 12) +
               bytes.typed("N", 12));
  visit.mainScreenAgain(12);
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[GAME.ZIP]\n[2]\n[2400]\n[VOL7]\n");
  visit.leave();
  visit.ended();
}

// Answers longer than a DOS command line would take (a 58-character name
// and a 59-character note) reach the batch file whole.
TEST(RestoreRequestVisitTest, LongAnswersReachTheBatchFileWhole) {
  VisitFiles files;
  ScriptedVisit visit("KVRN2", files);
  const std::string name(58, 'F');
  const std::string note(59, 'V');
  visit.request(name, note);
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[" + name + "]\n[2]\n[2400]\n[" + note + "]\n");
}

// Without a batch file the caller hears that the file should be restored
// and the visit goes on, but the operator's screen names the missing file
// and the request, and the request is kept in UNSENT.LOG.
TEST(RestoreRequestVisitTest, MissingBatchFileIsToldAndTheRequestKept) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN1", files);
  setup.templateDirectory.clear();
  setup.files.erase("KVRN3.BAT");
  ScriptedVisit visit("KVRN1", files, setup);
  visit.request("GAME.ZIP", "");
  visit.expect(visit.bytes().prompt(visit.profile().closingPrompt, 12));
  EXPECT_TRUE(waitForScreen(visit.door(),
                            "KVRN3.BAT not found: request GAME.ZIP 2 2400 kept in UNSENT.LOG"))
      << operatorScreen(visit.door()).text();
  visit.answer("y", 12);
  visit.mainScreenAgain(12);
  visit.request("OTHER.ZIP", "VOL7");
  visit.closingAnswer("N");
  visit.goodbye();
  visit.ended();
  EXPECT_FALSE(visit.door().readFile("PENDQ.DAT"));
  EXPECT_EQ(visit.door().readFile("UNSENT.LOG"), "GAME.ZIP 2 2400\r\nOTHER.ZIP 2 2400 VOL7\r\n");
}

// Descriptors open in a program the batch file starts, as "number target",
// leaving out standard input, output and error and copies of them (the
// shell keeps some) and the program's own look at its descriptors.
std::vector<std::string> strayDescriptors(const std::string& listing) {
  std::map<int, std::string> targets;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const auto number = line.rfind(' ', arrow - 1);
    targets[std::stoi(line.substr(number + 1, arrow - number - 1))] = line.substr(arrow + 4);
  }
  std::vector<std::string> stray;
  for (const auto& [number, target] : targets) {
    if (number <= 2 || target.rfind("/proc/", 0) == 0) continue;
    if (target == targets[0] || target == targets[1] || target == targets[2]) continue;
    stray.push_back(std::to_string(number) + " " + target);
  }
  return stray;
}

// Nothing the door has open (its line, its files, its own pipes) leaks into
// the batch file.
TEST(RestoreRequestVisitTest, BatchFileInheritsNothingOfTheDoor) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.files["KVRN3.BAT"] = "ls -l /proc/self/fd > FDS.TXT\n";
  ScriptedVisit visit("KVRN2", files, setup);
  visit.request("GAME.ZIP", "VOL7");
  const auto listing = visit.door().readFile("FDS.TXT");
  ASSERT_TRUE(listing);
  EXPECT_EQ(strayDescriptors(*listing), std::vector<std::string>{}) << *listing;
}

struct RefusalCase {
  const char* name;
  const char* answer;
  const char* message;
  int colour;
};

class RefusedRequestTest : public ::testing::TestWithParam<RefusalCase> {};

// A refused first answer asks no second question and runs nothing; the
// hand-off file stays behind holding the answer, also after the visit.
TEST_P(RefusedRequestTest, RefusalLeavesTheAnswerBehind) {
  const RefusalCase& c = GetParam();
  VisitFiles files;
  files.caller.ansi = true;
  ScriptedVisit visit("KVRN2", files);

  visit.answer("3", kMenuPromptColour);
  visit.expect(visit.bytes().prompt(files.menu.lines[5] + " ", 7));
  visit.answer(c.answer, 7);
  visit.expect(visit.bytes().line(c.message, c.colour) +
               visit.bytes().prompt(visit.profile().closingPrompt, 12));
  visit.answer("Y", 12);
  visit.goodbye();
  visit.ended();
  EXPECT_EQ(visit.door().readFile("PENDQ.DAT"), std::string(c.answer) + "\r\n");
  EXPECT_FALSE(visit.door().readFile("ARGS.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    EmptyAndWildcards, RefusedRequestTest,
    ::testing::Values(RefusalCase{"Empty", "", "               Sorry You Must Enter Something", 7},
                      RefusalCase{"Star", "*.ZIP",
                                  "                   Sorry No Wildcard Characters", 25},
                      RefusalCase{"Question", "GAME?.ZIP",
                                  "                   Sorry No Wildcard Characters", 25}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door::e2e
