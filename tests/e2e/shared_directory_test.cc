#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/caller_bytes.h"
#include "e2e/visit.h"
#include "fakes/text_lines.h"

namespace door::e2e {
namespace {

constexpr const char* kRestored = "                   Your File Should Be Restored";

// One node's caller, making one request after another, each step awaited
// before the other node's caller goes on.
class Caller {
 public:
  Caller(ScriptedVisit& visit, const VisitFiles& files, char node)
      : visit_(visit), menu_(files.menu), node_(node) {
    visit_.answer("3", kMenuPromptColour);
    visit_.expect(visit_.bytes().prompt(menu_.lines[5] + " ", 7));
  }

  std::string fileAnswer(int round) const { return name(round, "F") + ".ZIP"; }
  std::string noteAnswer(int round) const { return name(round, "N"); }

  // The file name is written to the hand-off file; the second question follows.
  void giveFileName(int round) {
    visit_.answer(fileAnswer(round), 7);
    visit_.expect(visit_.bytes().prompt(menu_.lines[6] + " ", 4));
  }

  // The request is handed over; the caller goes round to the next one.
  void giveNote(int round) {
    visit_.answer(noteAnswer(round), 4);
    visit_.expect(visit_.bytes().line(kRestored, 1) +
                  visit_.bytes().prompt(visit_.profile().closingPrompt, 12));
    visit_.answer("N", 12);
    visit_.mainScreenAgain(12);
    visit_.answer("3", kMenuPromptColour);
    visit_.expect(visit_.bytes().prompt(menu_.lines[5] + " ", 7));
  }

 private:
  std::string name(int round, const char* kind) const {
    char text[16];
    std::snprintf(text, sizeof text, "%s%c%03d", kind, node_, round);
    return text;
  }

  ScriptedVisit& visit_;
  const MenuLines& menu_;
  char node_;
};

using fakes::linesOf;

// Where each request goes: to the batch file, or, with none there, to
// UNSENT.LOG (CR LF line ends) for the operator.
struct Destination {
  const char* name;
  bool batchFile;
  const char* file;
};

// Failure messages name the case.
void PrintTo(const Destination& c, std::ostream* out) { *out << c.name; }

class SharedDoorDirectoryTest : public ::testing::TestWithParam<Destination> {};

// Two nodes run the door from one directory. Their callers' answers come
// in every order the two requests can interleave (the second caller may
// finish a whole request while the first still thinks about the note), and
// every request reaches the batch file (or UNSENT.LOG) exactly once, whole
// and with its own caller's answers, while each caller sees exactly the
// usual visit.
TEST_P(SharedDoorDirectoryTest, EveryRequestArrivesOnceWithItsOwnAnswers) {
  const Destination& destination = GetParam();
  VisitFiles files;
  SessionSetup firstSetup = visitSetup("KVRN2", files);
  if (destination.batchFile) {
    firstSetup.files["KVRN3.BAT"] = "echo \"$*\" >> SEEN.LOG\n";
  } else {
    firstSetup.templateDirectory.clear();
    firstSetup.files.erase("KVRN3.BAT");
  }
  ScriptedVisit first("KVRN2", files, firstSetup);
  SessionSetup secondSetup = visitSetup("KVRN2", files);
  secondSetup.sharedDirectory = first.door().directory();
  ScriptedVisit second("KVRN2", files, secondSetup);

  Caller a(first, files, 'A');
  Caller b(second, files, 'B');
  // The four steps of one round: a's two answers (0, 1), b's two (2, 3).
  using Order = std::array<int, 4>;
  const Order orders[] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 2, 3, 1},
                          {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 3, 0, 1}};
  constexpr int kRounds = 120;
  std::map<std::string, int> expected;
  for (int round = 0; round < kRounds; ++round) {
    for (const int step : orders[round % std::size(orders)]) {
      Caller& caller = step < 2 ? a : b;
      if (step % 2 == 0) {
        caller.giveFileName(round);
      } else {
        caller.giveNote(round);
      }
    }
    for (const Caller* caller : {&a, &b}) {
      ++expected[caller->fileAnswer(round) + " 2 2400 " + caller->noteAnswer(round)];
    }
  }

  // A caller who walks away at the second question holds nobody up: the
  // other node's next request goes through meanwhile, and the unfinished
  // one never reaches the batch file.
  a.giveFileName(kRounds);
  b.giveFileName(kRounds);
  b.giveNote(kRounds);
  ++expected[b.fileAnswer(kRounds) + " 2 2400 " + b.noteAnswer(kRounds)];
  first.door().hangUp();
  EXPECT_EQ(first.door().waitForExit(), 0);

  std::map<std::string, int> seen;
  for (std::string line : linesOf(second.door().readFile(destination.file).value_or(""))) {
    if (!destination.batchFile) {
      EXPECT_TRUE(line.ends_with('\r')) << line;
      line = line.substr(0, line.size() - 1);
    }
    ++seen[line];
  }
  EXPECT_EQ(seen, expected);
  second.answer("", 7);
  second.expect(second.bytes().line("               Sorry You Must Enter Something", 7) +
                second.bytes().prompt(second.profile().closingPrompt, 12));
  second.answer("Y", 12);
  second.goodbye();
  second.ended();
}

INSTANTIATE_TEST_SUITE_P(BatchFileOrNone, SharedDoorDirectoryTest,
                         ::testing::Values(Destination{"BatchFile", true, "SEEN.LOG"},
                                           Destination{"NoBatchFile", false, "UNSENT.LOG"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door::e2e
