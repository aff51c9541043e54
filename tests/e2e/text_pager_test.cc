#include <gtest/gtest.h>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

constexpr const char* kPause = "<Enter> Or <S> For Stop?>";

std::string shownLines(const CallerBytes& bytes, const std::string& name, int from, int to) {
  std::string shown;
  for (int i = from; i <= to; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %05d", name.c_str(), i);
    shown += bytes.line(text, 6);
  }
  return shown;
}

struct PauseCase {
  const char* answer;
  bool stops;
};

class TextPagerVisitTest : public ::testing::TestWithParam<PauseCase> {};

// The file list (FILES.LST on disk) goes out in colour 6 and pauses after
// 23 lines; only S stops it. The count of lines runs on through the visit,
// so the help text shown next pauses where the total reaches 46.
TEST_P(TextPagerVisitTest, PausesEveryTwentyThreeLinesOfTheVisit) {
  const PauseCase& c = GetParam();
  VisitFiles files;
  files.caller.ansi = true;
  files.fileList = numberedLines("FILE", 30);
  files.help = numberedLines("HELP", 30);
  ScriptedVisit visit("KVRN1", files);
  const CallerBytes& bytes = visit.bytes();

  visit.answer("2", kMenuPromptColour);
  visit.expect(shownLines(bytes, "FILE", 1, 23) + bytes.prompt(kPause, 7));
  visit.answer(c.answer, 7);
  int shown = 23;
  if (!c.stops) {
    visit.expect(shownLines(bytes, "FILE", 24, 30));
    shown = 30;
  }
  visit.mainScreenAgain(c.stops ? 7 : 6);

  const int beforePause = 46 - shown;
  visit.answer("1", kMenuPromptColour);
  visit.expect(shownLines(bytes, "HELP", 1, beforePause) + bytes.prompt(kPause, 7));
  visit.answer("S", 7);
  visit.mainScreenAgain(7);
  visit.leave();
  visit.ended();
}

INSTANTIATE_TEST_SUITE_P(Answers, TextPagerVisitTest,
                         ::testing::Values(PauseCase{"", false}, PauseCase{"s", true},
                                           PauseCase{" S", false}),
                         [](const auto& info) {
                           return std::string(info.param.stops ? "Stop" : "GoOn") +
                                  std::to_string(info.index);
                         });

// Answers queued on the menu line answer the pauses without waiting.
TEST(TextPagerTypeAheadTest, QueuedAnswersPageOn) {
  VisitFiles files;
  files.fileList = numberedLines("FILE", 100);
  ScriptedVisit visit("KVRN2", files);
  const CallerBytes& bytes = visit.bytes();

  visit.answer("2;;;s", kMenuPromptColour);
  for (int page = 0; page < 3; ++page) {
    visit.expect(shownLines(bytes, "FILE", page * 23 + 1, page * 23 + 23) +
                 bytes.prompt(kPause, 7) + bytes.typed(page < 2 ? "" : "s", 7));
  }
  visit.mainScreenAgain(7);
  visit.leave();
  visit.ended();
}

// The door's files as a Linux editor saves them, LF line ends and a UTF-8
// byte-order mark in front: the caller gets byte for byte what the same
// files with CR LF give, each line ended as every line is.
TEST(TextPagerLineEndTest, FilesWithLfLineEndsAndAByteOrderMarkReadAsWithCrLf) {
  VisitFiles files;
  files.caller.ansi = true;
  files.help = numberedLines("HELP", 3);
  files.fileList = numberedLines("FILE", 25);
  std::string sent[2];
  for (const bool lfFiles : {false, true}) {
    SessionSetup setup = visitSetup("KVRN2", files);
    if (lfFiles) {
      for (const char* name : {"KVRN.CFG", "MAIN.MNU", "HELP.INF", "FILES.LST"}) {
        std::string& text = setup.files.at(name);
        std::erase(text, '\r');
        text.insert(0, "\xEF\xBB\xBF");
      }
    }
    ScriptedVisit visit("KVRN2", files, setup);
    const CallerBytes& bytes = visit.bytes();
    visit.answer("1", kMenuPromptColour);
    visit.expect(shownLines(bytes, "HELP", 1, 3));
    visit.mainScreenAgain(6);
    visit.answer("2", kMenuPromptColour);
    visit.expect(shownLines(bytes, "FILE", 1, 20) + bytes.prompt(kPause, 7));
    visit.answer("", 7);
    visit.expect(shownLines(bytes, "FILE", 21, 25));
    visit.mainScreenAgain(6);
    visit.leave();
    visit.ended();
    sent[lfFiles] = visit.door().callerBytes();
  }
  EXPECT_EQ(printable(sent[1]), printable(sent[0]));
}

}  // namespace
}  // namespace door::e2e
