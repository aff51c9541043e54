#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/visit.h"
#include "fakes/text_lines.h"

namespace door::e2e {
namespace {

using fakes::linesOf;

// A whole visit with --log: one line for its start, one for the request
// with the batch file's exit status, one for each line the batch file
// printed, and one for its end, each stamped
// with the date, the time, the program and its process id.
TEST(VisitLogE2ETest, AVisitIsLoggedFromStartToEnd) {
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.arguments = {"--log", "visits.log"};
  setup.files["KVRN3.BAT"] = "echo not restored\nexit 3\n";
  ScriptedVisit visit("KVRN2", files, setup);
  visit.request("GAME.ZIP", "VOL7");
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();

  const std::vector<std::string> lines = linesOf(visit.door().readFile("visits.log").value_or(""));
  const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} KVRN2\\[" +
                            std::to_string(visit.door().pid()) + "\\]: ";
  const std::vector<std::string> events = {
      "start caller \"Ada Lovelace\" rate 2400 remote plain",
      "request \"GAME.ZIP\" \"VOL7\" exit 3",
      "batch output \"not restored\"",
      "end closing question",
  };
  ASSERT_EQ(lines.size(), events.size()) << visit.door().readFile("visits.log").value_or("");
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_TRUE(std::regex_match(
        lines[i],
        std::regex(stamp + std::regex_replace(events[i], std::regex("[\\[\\]]"), "\\$&"))))
        << lines[i];
  }
}

// With the caller on the door's own terminal, what the batch file prints
// reaches neither the caller nor a screen: the log has its first lines,
// escaped, and counts the rest.
TEST(VisitLogE2ETest, TheBatchFilesOutputIsLoggedEvenWithoutAScreen) {
  VisitFiles files;
  files.config.port = "/dev/stdin";
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.callerOnOwnTerminal = true;
  setup.arguments = {"--log", "visits.log"};
  setup.files["KVRN3.BAT"] =
      "printf 'Restored \\033[2J\\342\\224\\200 %s\\n' \"$1\"\n"
      "i=1; while [ $i -le 24 ]; do echo line $i; i=$((i+1)); done\n";
  ScriptedVisit visit("KVRN2", files, setup);
  visit.request("GAME.ZIP", "VOL7");
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
  const std::vector<std::string> lines = linesOf(visit.door().readFile("visits.log").value_or(""));
  ASSERT_EQ(lines.size(), 24u) << visit.door().readFile("visits.log").value_or("");
  EXPECT_TRUE(lines[2].ends_with(": batch output \"Restored \\x1B[2J\u2500 GAME.ZIP\""))
      << lines[2];
  EXPECT_TRUE(lines[3].ends_with(": batch output \"line 1\"")) << lines[3];
  EXPECT_TRUE(lines[21].ends_with(": batch output \"line 19\"")) << lines[21];
  EXPECT_TRUE(lines[22].ends_with(": batch output: 5 more lines")) << lines[22];
  EXPECT_EQ(visit.door().callerBytes().find("line 1"), std::string::npos);
}

// The caller gets the same bytes whatever becomes of the log; the operator
// is told once, and a caller on the door's own terminal never sees it.
TEST(VisitLogE2ETest, ALogThatCannotBeOpenedChangesNothingForTheCaller) {
  const std::string report =
      "Visit log not written (No such file or directory): /nonexistent/kvrn.log";
  VisitFiles files;
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.arguments = {"--log", "/nonexistent/kvrn.log"};
  ScriptedVisit visit("KVRN2", files, setup);
  EXPECT_TRUE(waitForScreen(visit.door(), report));
  visit.leave();
  visit.ended();
  const std::string screen = operatorScreen(visit.door()).text();
  EXPECT_EQ(screen.find(report), screen.rfind(report)) << screen;

  files.config.port = "/dev/stdin";
  SessionSetup own = visitSetup("KVRN2", files);
  own.callerOnOwnTerminal = true;
  own.arguments = {"--log", "/nonexistent/kvrn.log"};
  DoorSession door(own);
  const CallerBytes bytes{false};
  const VariantProfile& profile = profileOf("KVRN2");
  std::string expected = bytes.mainScreen(profile, files.menu, 0);
  ASSERT_TRUE(door.waitForCallerBytes(expected.size())) << printable(door.callerBytes());
  door.send("4\r");
  expected += bytes.typed("4", kMenuPromptColour) + bytes.goodbye(profile, files.config.bbsName);
  ASSERT_EQ(door.waitForExit(), 0);
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), printable(expected));
}

}  // namespace
}  // namespace door::e2e
