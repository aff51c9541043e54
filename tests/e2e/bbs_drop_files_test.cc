// Visits under the drop files today's BBS packages write, named on the
// door's command line as those packages do: the caller on the door's own
// terminal reaches the main screen with the allowance the drop file leaves,
// and on a set-up with an operator's terminal the status line shows the
// caller's name.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

std::string crLfLines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

void put(std::string& bytes, std::size_t offset, const std::string& text) {
  bytes.replace(offset, text.size(), text);
}

std::string word16(std::uint16_t value) {
  return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

// The 128-byte caller record with the binary fields a BBS fills in around
// the four the door reads, then the 16-byte extension of the 144-byte form.
std::string pcboardRecord(const std::string& rate, const std::string& name, char pad) {
  std::string bytes(128, ' ');
  put(bytes, 0, "-1 0 0 0 -1Y");  // display, printer, bell, alarm, sysop, error corrected, ANSI
  put(bytes, 12, "A");
  put(bytes, 13, "38400");
  put(bytes, 18, rate);
  put(bytes, 23, word16(7));
  put(bytes, 25, "SPARROW        ");
  put(bytes, 40, std::string(12, ' '));
  put(bytes, 52, word16(1082) + word16(0) + "18:02" + word16(60) + word16(0));
  put(bytes, 65, std::string(15, '\0'));
  put(bytes, 84, name + std::string(25 - name.size(), pad));
  put(bytes, 109, word16(60) + std::string(1, '\1') + "00:00" + " 0 0");
  put(bytes, 121, std::string(4, '\0') + "1  ");
  return bytes;
}

std::string synchronetRecord() {
  return pcboardRecord("Telne", "Sparrow", ' ') + "Y" + word16(0) + word16(0) + "N N" + word16(1) +
         std::string(6, '\0');
}

// WWIV cuts 38400 to four digits and a zero byte and pads the name with
// zero bytes.
std::string wwivRecord() {
  return pcboardRecord(std::string("3840\0", 5), "SPARROW", '\0');
}

std::string door32(const std::string& commType) {
  return crLfLines(
      {commType, "0", "38400", "Harbour BBS", "12", "Anne Read", "Sparrow", "20", "2", "1", "1"});
}

std::vector<std::string> doorSysLines() {
  return {"COM1:",    "38400",     "8",      "1",        "38400",    "Y", "Y",   "Y",
          "Y",        "Anne Read", "Nassau", "555-0100", "555-0101", "",  "30",  "12",
          "12/20/26", "120",       "2",      "GR",       "24",       "N", "1,2", "1",
          "12/31/29", "7",         "Z",      "0",        "0",        "0", "9999"};
}

std::string shortDoorSys() {
  return crLfLines(doorSysLines());
}

std::string fullDoorSys() {
  std::vector<std::string> lines = doorSysLines();
  for (const char* more :
       {"01/01/80", "/bbs/", "/bbs/", "The Sysop", "Sparrow", "00:00", "Y", "N", "N", "7", "0",
        "12/20/26", "18:02", "18:04", "0",         "0",       "0",     "0", "0", "0", "0"}) {
    lines.push_back(more);
  }
  return crLfLines(lines, "\n");
}

std::string dorinfo() {
  return crLfLines({"HARBOUR BBS", "THE", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0", "ANNE", "READ",
                    "NASSAU", "1", "30", "2", "-1"});
}

struct BbsDropFile {
  const char* name;
  const char* fileName;  // as passed with --drop-file
  std::string bytes;
  bool ansi;
  const char* callerName;  // as the status line shows it
  bool twoMinutesLeft;     // the drop file leaves the caller two minutes
};

void PrintTo(const BbsDropFile& c, std::ostream* out) {
  *out << c.name;
}

const BbsDropFile kDropFiles[] = {
    {"SynchronetRecord", "PCBOARD.SYS", synchronetRecord(), true, "Sparrow", false},
    {"WwivRecord", "pcboard.sys", wwivRecord(), true, "SPARROW", false},
    {"Door32Local", "door32.sys", door32("0"), true, "Anne Read", true},
    {"Door32Telnet", "DOOR32.SYS", door32("2"), true, "Anne Read", true},
    {"DoorSysShort", "DOOR.SYS", shortDoorSys(), true, "Anne Read", true},
    {"DoorSys52Lines", "door.sys", fullDoorSys(), true, "Anne Read", true},
    {"Dorinfo", "DORINFO1.DEF", dorinfo(), true, "ANNE READ", true},
};

class BbsDropFileTest : public ::testing::TestWithParam<BbsDropFile> {
 protected:
  // KVRN.CFG allows 30 minutes and names a record of another caller: the
  // drop file on the command line takes its place.
  VisitFiles files() const {
    VisitFiles files;
    files.caller.ansi = GetParam().ansi;
    files.caller.name = "Not This Caller";
    return files;
  }
  SessionSetup setup(const VisitFiles& files) const {
    SessionSetup setup = visitSetup("KVRN2", files);
    setup.files[GetParam().fileName] = GetParam().bytes;
    setup.arguments = {"--drop-file", GetParam().fileName};
    return setup;
  }
};

// The main screen, with the warning after its first line when the caller
// has two minutes left (one, when the clock moved on a second meanwhile).
std::string mainScreen(const CallerBytes& bytes, const MenuLines& menu, int minutesWarned) {
  const VariantProfile& profile = profileOf("KVRN2");
  const std::string screen = bytes.mainScreen(profile, menu, 0);
  if (minutesWarned < 0) return screen;
  const std::string firstLine = bytes.line(profile.headLines[0].text, 7);
  return firstLine + "\a\r" +
         bytes.line("** YOU HAVE " + std::to_string(minutesWarned) + " MINUTES REMAINING!! **", 7) +
         screen.substr(firstLine.size());
}

TEST_P(BbsDropFileTest, CallerOnTheDoorsOwnTerminalReachesTheMainScreen) {
  const VisitFiles visit = files();
  SessionSetup s = setup(visit);
  s.callerOnOwnTerminal = true;
  s.files["KVRN.CFG"] = configText({.port = "/dev/stdin"});
  DoorSession door(s);
  const CallerBytes bytes{GetParam().ansi};

  std::string expected = mainScreen(bytes, visit.menu, GetParam().twoMinutesLeft ? 2 : -1);
  ASSERT_TRUE(door.waitForCallerBytes(expected.size())) << printable(door.callerBytes());
  if (GetParam().twoMinutesLeft && door.callerBytes() != expected) {
    expected = mainScreen(bytes, visit.menu, 1);
  }
  EXPECT_EQ(printable(door.callerBytes()), printable(expected));
  door.send("4\r");
  expected +=
      bytes.typed("4", kMenuPromptColour) + bytes.goodbye(profileOf("KVRN2"), visit.config.bbsName);
  ASSERT_EQ(door.waitForExit(), 0);
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), printable(expected));
  EXPECT_TRUE(door.terminalGivenBack());
}

TEST_P(BbsDropFileTest, OperatorsStatusLineShowsTheCallersName) {
  DoorSession door(setup(files()));
  std::string name = GetParam().callerName;
  name.resize(25, ' ');
  const std::string status = name + "  " + profileOf("KVRN2").title;
  ASSERT_TRUE(waitForScreen(door, status)) << operatorScreen(door).text();
  EXPECT_EQ(operatorScreen(door).row(25).substr(0, status.size()), status);
  door.pressF8();
  ASSERT_EQ(door.waitForExit(), 0);
}

// Today's terminals send DEL for Backspace: on the caller's line it erases
// like BS, so the batch file gets the name as corrected.
TEST(DelOnTheLineTest, DelErasesTheLastCharacterOfAnAnswer) {
  VisitFiles files;
  ScriptedVisit visit("KVRN2", files);
  visit.answer("3", kMenuPromptColour);
  visit.expect(visit.bytes().prompt(files.menu.lines[5] + " ", 7));
  visit.door().send("GAMX\x7f\x7fME.ZIPP\x7f\r");
  visit.expect(visit.bytes().typed("GAMX\b \b\b \bME.ZIPP\b \b", 7));
  visit.expect(visit.bytes().prompt(files.menu.lines[6] + " ", 4));
  visit.answer("VOL7", 4);
  visit.expect(visit.bytes().line("                   Your File Should Be Restored", 1));
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"), "[GAME.ZIP]\n[2]\n[2400]\n[VOL7]\n");
  visit.expect(visit.bytes().prompt(visit.profile().closingPrompt, 12));
  visit.answer("Y", 12);
  visit.goodbye();
  visit.ended();
}

INSTANTIATE_TEST_SUITE_P(Packages, BbsDropFileTest, ::testing::ValuesIn(kDropFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door::e2e
