#include <gtest/gtest.h>

#include <string>

#include "e2e/caller_bytes.h"
#include "e2e/visit.h"

namespace door::e2e {
namespace {

class Utf8CallerTest : public ::testing::TestWithParam<const char*> {};

// With --utf8 the caller's UTF-8 terminal gets the banner's box drawing
// and every other character as UTF-8, and what the caller types in UTF-8
// reaches the batch file in code page 437, also a character that comes
// in two pieces; bytes that are no UTF-8 character, or none the code page
// has, never reach it. (Of the code page's upper half the line editor takes
// only 128, the Ç.)
TEST_P(Utf8CallerTest, TheCallerSpeaksUtf8AndTheBatchFileGetsCodePage437) {
  VisitFiles files;
  files.caller.ansi = true;
  files.config.port = GetParam();
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.arguments = {"--utf8"};
  setup.callerOnOwnTerminal = files.config.port == "/dev/stdin";
  ScriptedVisit visit("KVRN2", files, setup);
  EXPECT_NE(visit.door().callerBytes().find("╔═════════════════════════════╗"), std::string::npos)
      << printable(visit.door().callerBytes());

  visit.answer("3", kMenuPromptColour);
  visit.expect(visit.bytes().prompt(files.menu.lines[5] + " ", 7));
  visit.door().send("FRAN\xC3");  // the first byte of Ç
  visit.expect("FRAN");
  visit.door().send("\x87" "AIS.ZIP\r");
  visit.expect(visit.bytes().typed("\x80" "AIS.ZIP", 7));
  visit.expect(visit.bytes().prompt(files.menu.lines[6] + " ", 4));
  // An overlong '/', a character the code page lacks (the euro sign) and
  // a Ç in UTF-8: only the Ç is taken.
  visit.door().send("GAR" "\xC0\xAF" "\xE2\x82\xAC" "\xC3\x87" "ON\r");
  visit.expect(visit.bytes().typed("GAR\x80ON", 4));
  visit.expect(visit.bytes().line("                   Your File Should Be Restored", 1));
  const std::string port = files.config.port.substr(files.config.port.size() - 1);
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"),
            "[FRAN\x80" "AIS.ZIP]\n[" + port + "]\n[2400]\n[GAR\x80ON]\n");
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
}

// Without --utf8 a BBS that turns the door's code page 437 into UTF-8 for
// its caller still hands the door the caller's UTF-8 as typed: each
// character is one key, its code page 437 byte (Ç) or nothing (’, and é,
// which the line editor does not keep), and the echo shows only that. The
// caller's arrow keys give nothing, and Enter sent as LF alone ends a line.
TEST_P(Utf8CallerTest, TheCallersUtf8WithoutTheOptionIsOneCharacterEach) {
  VisitFiles files;
  files.caller.ansi = true;
  files.config.port = GetParam();
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.callerOnOwnTerminal = files.config.port == "/dev/stdin";
  ScriptedVisit visit("KVRN2", files, setup);

  visit.door().send("\x1b[A3\x1b[D\n");
  visit.expect(visit.bytes().typed("3", kMenuPromptColour));
  visit.expect(visit.bytes().prompt(files.menu.lines[5] + " ", 7));
  visit.door().send("Bob\xE2\x80");  // the first two bytes of ’
  visit.expect("Bob");
  visit.door().send("\x99s\xC3\x87\xC3\xA9.ZIP\r\n");
  visit.expect(visit.bytes().typed("s\x80.ZIP", 7));
  visit.expect(visit.bytes().prompt(files.menu.lines[6] + " ", 4));
  visit.door().send("VOL\x1bOB7\n");
  visit.expect(visit.bytes().typed("VOL7", 4));
  visit.expect(visit.bytes().line("                   Your File Should Be Restored", 1));
  const std::string port = files.config.port.substr(files.config.port.size() - 1);
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[Bobs\x80.ZIP]\n[" + port + "]\n[2400]\n[VOL7]\n");
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
}

INSTANTIATE_TEST_SUITE_P(Lines, Utf8CallerTest, ::testing::Values("COM2", "/dev/stdin"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "SerialLine" : "OwnTerminal");
                         });

}  // namespace
}  // namespace door::e2e
