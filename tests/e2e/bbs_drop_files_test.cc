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

std::string joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

void put(std::string& bytes, std::size_t offset, const std::string& text) {
  bytes.replace(offset, text.size(), text);
}

std::string word16(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<char>(bits & 0xff), static_cast<char>(bits >> 8)};
}

// Each drop file below holds the bytes its package writes for a caller on a
// telnet node running a native door on the standard input and output:
// field by field in the package's order, its padding, its line ends (LF
// only where a package writes text files the Linux way), its quirks.

// Synchronet's PCBOARD.SYS: the 128-byte record and its 16-byte extension,
// zero bytes wherever no field is set, texts padded with blanks, the
// connection type ("Telnet" cut to five) in the rate field, the alias.
std::string synchronetRecord() {
  std::string bytes(144, '\0');
  // Display, printer, bell, alarm, sysop next, error corrected, graphics,
  // chat status.
  put(bytes, 0, "-1 0 0 0 -1YA");
  put(bytes, 13, "38400");    // the rate to open the port at
  put(bytes, 18, "Telne");    // the caller's connection
  put(bytes, 23, word16(7));  // user record
  put(bytes, 25, "Sparrow        ");
  put(bytes, 40, "SECRET      ");
  put(bytes, 52, word16(1082) + word16(-2) + "18:02" + word16(60));
  put(bytes, 84, "Sparrow                  ");
  put(bytes, 109, word16(58) + "\x01" + "00:00" + " 0 0");
  put(bytes, 125, "1 ");
  put(bytes, 128, "\x01");  // ANSI
  put(bytes, 133, "YN");    // the yes and no keys
  return bytes;
}

// WWIV's pcboard.sys: zero bytes first; the rate cut to four digits and a
// zero byte (38400 gives "3840"), the first name's terminating zero in the
// password's first byte, the language name running into the name field
// before the name overwrites it, the name ended by a zero byte and padded
// with zero bytes, the time limit in seconds.
std::string wwivRecord() {
  std::string bytes(144, '\0');
  put(bytes, 0, "-1 0 0 0");
  put(bytes, 9, "-1Y ");
  put(bytes, 13, "38400");
  put(bytes, 18, std::string("3840\0", 5));
  put(bytes, 23, word16(1));
  put(bytes, 25, "SPARROW        ");
  put(bytes, 40, std::string("XXX\0", 4));
  put(bytes, 52, word16(12) + word16(0) + "00:12" + word16(1800) + word16(1024));
  put(bytes, 80, "englSPARROW");
  put(bytes, 109, word16(1800));
  put(bytes, 112, "01:00 0 0");
  put(bytes, 125, "0\x1b ");
  put(bytes, 128, "112/22/26");
  put(bytes, 139, "00");
  return bytes;
}

// Synchronet's DOOR32.SYS for a door on the standard input and output:
// comm type 0 with no handle, LF line ends, minutes left.
std::string synchronetDoor32() {
  return joined({"0", "-1", "38400", "Synchronet BBS for Linux Version 3.20a", "12", "Anne Read",
                 "Sparrow", "20", "2", "1", "1"},
                "\n");
}

// ENiGMA½'s door32.sys: always comm type 2 with no handle, CR LF line
// ends, 546 minutes whatever the caller has left.
std::string enigmaDoor32() {
  return joined(
      {"2", "-1", "115200", "Harbour BBS", "12", "Anne Read", "Sparrow", "20", "546", "1", "1"},
      "\r\n");
}

// Synchronet's 31-line DOOR.SYS: the 31 lines, then 21 empty ones, LF line
// ends; the alias as the name, COM0: on a node without a COM port, the
// protocol letter written as its code.
std::string synchronetDoorSys31() {
  std::vector<std::string> lines = {
      "COM0:",    "38400",   "8",      "1",        "38400",    "Y",      "Y",   "Y",
      "Y",        "Sparrow", "Nassau", "555-0100", "555-0100", "SECRET", "20",  "12",
      "12/20/26", "120",     "2",      "GR",       "24",       "N",      "AB",  "0",
      "01/01/70", "12",      "90",     "0",        "0",        "0",      "1024"};
  lines.resize(52);
  return joined(lines, "\n");
}

// ENiGMA½'s DOOR.SYS: 52 lines, CR LF line ends, 256 minutes whatever the
// caller has left.
std::string enigmaDoorSys52() {
  // clang-format off
  const std::vector<std::string> lines = {
      "COM1:", "57600", "8", "1", "57600", "Y", "Y", "Y", "Y", "Anne Read",
      "Nassau", "123-456-7890", "123-456-7890", "NOPE", "20", "12", "12/23/26", "15360", "256",
      "GR", "25", "N", "1,2,3,4,5,6,7", "1", "01/01/99", "12", "Z", "0", "0", "0", "999999",
      "04/01/80", "X:\\MAIN\\", "X:\\GEN\\", "Sysop", "Sparrow", "00:05", "Y", "Y", "Y", "7",
      "256", "07/07/90", "06:02", "06:02", "9999", "0", "0", "0", "None", "0", "0"};
  // clang-format on
  return joined(lines, "\r\n");
}

// Synchronet's DORINFO1.DEF: twelve lines in capitals, LF line ends, COM0
// on a node without a COM port; the real name, set for the door.
std::string synchronetDorinfo() {
  return joined({"HARBOUR BBS", "THE", "SYSOP", "COM0", "38400 BAUD,N,8,1", "0", "ANNE", "READ",
                 "NASSAU", "1", "20", "2"},
                "\n");
}

// ENiGMA½'s DORINFO1.DEF: thirteen lines, CR LF line ends, the rate alone
// on line 5, the user name's first word as both first and last name, 546
// minutes.
std::string enigmaDorinfo() {
  return joined({"Harbour BBS", "Sysop", "Sysop", "COM1", "57600", "0", "Sparrow", "Sparrow",
                 "Nassau", "1", "20", "546", "-1"},
                "\r\n");
}

struct BbsDropFile {
  const char* name;
  const char* fileName;  // in its per-node directory, as passed with --drop-file
  std::string bytes;
  bool ansi;
  const char* callerName;  // as the status line shows it
  bool twoMinutesLeft;     // the drop file leaves the caller two minutes
};

void PrintTo(const BbsDropFile& c, std::ostream* out) {
  *out << c.name;
}

const BbsDropFile kDropFiles[] = {
    {"SynchronetRecord", "sbbs/node1/PCBOARD.SYS", synchronetRecord(), true, "Sparrow", false},
    {"WwivRecord", "wwiv/e/1/temp/pcboard.sys", wwivRecord(), true, "SPARROW", false},
    {"Door32Local", "sbbs/node1/DOOR32.SYS", synchronetDoor32(), true, "Anne Read", true},
    {"Door32Telnet", "enigma/drop/node1/door32.sys", enigmaDoor32(), true, "Anne Read", false},
    {"DoorSysShort", "sbbs/node1/DOOR.SYS", synchronetDoorSys31(), true, "Sparrow", true},
    {"DoorSys52Lines", "enigma/drop/node1/DOOR.SYS", enigmaDoorSys52(), true, "Anne Read", false},
    {"Dorinfo", "sbbs/node1/DORINFO1.DEF", synchronetDorinfo(), true, "ANNE READ", true},
    {"DorinfoThirteenLines", "enigma/drop/node1/DORINFO1.DEF", enigmaDorinfo(), true,
     "Sparrow Sparrow", false},
};

class BbsPackageVisitTest : public ::testing::TestWithParam<BbsDropFile> {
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

// The caller on the door's own terminal, with KVRN.CFG allowing the given
// minutes: the main screen, the warning after its first line when the
// smaller of those minutes and the drop file's is two, then choice 4.
void visitOnOwnTerminal(const BbsDropFile& dropFile, const std::string& allowedMinutes) {
  VisitFiles visit;
  visit.caller.ansi = dropFile.ansi;
  visit.caller.name = "Not This Caller";
  SessionSetup s = visitSetup("KVRN2", visit);
  s.files[dropFile.fileName] = dropFile.bytes;
  s.arguments = {"--drop-file", dropFile.fileName};
  s.callerOnOwnTerminal = true;
  s.files["KVRN.CFG"] = configText({.port = "/dev/stdin", .allowedMinutes = allowedMinutes});
  DoorSession door(s);
  const CallerBytes bytes{dropFile.ansi};

  const bool warned = dropFile.twoMinutesLeft || allowedMinutes == "2";
  std::string expected = mainScreen(bytes, visit.menu, warned ? 2 : -1);
  ASSERT_TRUE(door.waitForCallerBytes(expected.size())) << printable(door.callerBytes());
  if (warned && door.callerBytes() != expected) expected = mainScreen(bytes, visit.menu, 1);
  EXPECT_EQ(printable(door.callerBytes()), printable(expected));
  door.send("4\r");
  expected +=
      bytes.typed("4", kMenuPromptColour) + bytes.goodbye(profileOf("KVRN2"), visit.config.bbsName);
  ASSERT_EQ(door.waitForExit(), 0);
  door.settle();
  EXPECT_EQ(printable(door.callerBytes()), printable(expected));
  EXPECT_TRUE(door.terminalGivenBack());
}

// KVRN.CFG allows 30 minutes and names a record of another caller: the drop
// file on the command line takes its place, and only its own two minutes
// left bring the warning.
TEST_P(BbsPackageVisitTest, CallerOnTheDoorsOwnTerminalReachesTheMainScreen) {
  visitOnOwnTerminal(GetParam(), "30");
}

// KVRN.CFG allows two minutes: the drop file's larger allowance (or none)
// leaves it so.
TEST_P(BbsPackageVisitTest, TheDropFileNeverLengthensTheConfiguredAllowance) {
  visitOnOwnTerminal(GetParam(), "2");
}

TEST_P(BbsPackageVisitTest, OperatorsStatusLineShowsTheCallersName) {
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
  visit.closingAnswer("Y");
  visit.goodbye();
  visit.ended();
}

INSTANTIATE_TEST_SUITE_P(Packages, BbsPackageVisitTest, ::testing::ValuesIn(kDropFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// WWIV's DOOR32.SYS when the caller's time is up: 0 on line 9, comm type 0,
// LF line ends.
std::string wwivDoor32NoTimeLeft() {
  return joined(
      {"0", "0", "38400", "WWIV 5.9.0", "12", "Anne Read", "Sparrow", "20", "0", "1", "1"}, "\n");
}

// WWIV's DOOR.SYS when the caller's time is up: 0 seconds on line 18 and 0
// minutes on line 19, the port without a colon, LF line ends.
std::string wwivDoorSysNoTimeLeft() {
  std::vector<std::string> lines = {
      "COM1",     "38400",     "8",        "1",        "38400", "Y", "N",     "N",
      "N",        "Anne Read", "Nassau, ", "555-0100", "",      "X", "20",    "12",
      "12/20/26", "0",         "0",        "GR",       "25",    "N", "1,2,3", "0",
      "12/31/99", "12",        "Y",        "0",        "0",     "0", "0"};
  lines.resize(52);
  return joined(lines, "\n");
}

class NoTimeLeftTest : public ::testing::TestWithParam<BbsDropFile> {};

// A drop file that leaves the caller no minutes ends the visit at its
// first time check after the start, not after KVRN.CFG's 30 minutes: the
// BBS gets its node back while the caller's allowance is over.
TEST_P(NoTimeLeftTest, TheVisitEndsWithinItsLastMinute) {
  VisitFiles visit;
  SessionSetup s = visitSetup("KVRN2", visit);
  s.files[GetParam().fileName] = GetParam().bytes;
  s.arguments = {"--drop-file", GetParam().fileName, "--log", "visits.log"};
  s.callerOnOwnTerminal = true;
  s.files["KVRN.CFG"] = configText({.port = "/dev/stdin", .allowedMinutes = "30"});
  DoorSession door(s);
  ASSERT_EQ(door.waitForExit(), 0);
  door.settle();
  const std::string log = door.readFile("visits.log").value_or("");
  EXPECT_NE(log.find(": end time limit\n"), std::string::npos) << log;
  // Nothing after the main screen: no goodbye for a time limit.
  EXPECT_EQ(printable(door.callerBytes()).find("Returning you"), std::string::npos);
  EXPECT_TRUE(door.terminalGivenBack());
}

INSTANTIATE_TEST_SUITE_P(Wwiv, NoTimeLeftTest,
                         ::testing::Values(BbsDropFile{"Door32", "wwiv/e/1/temp/door32.sys",
                                                       wwivDoor32NoTimeLeft(), true, "", false},
                                           BbsDropFile{"DoorSys", "wwiv/e/1/temp/door.sys",
                                                       wwivDoorSysNoTimeLeft(), true, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text drop file that is not there (a wrong name in KVRN.CFG, say) is
// never made: each visit runs in local mode as without a record, and the
// next finds no empty DOOR.SYS to stop at.
TEST(UnwrittenDoorSysTest, ADoorSysThatIsNotThereIsLeftUncreatedOverTwoVisits) {
  VisitFiles files;
  files.config.dropFile = "DOOR.SYS";
  SessionSetup setup = visitSetup("KVRN2", files);
  setup.templateDirectory.clear();
  setup.files.erase(files.config.dropFile);
  auto localVisit = [](DoorSession& door) {
    ASSERT_TRUE(waitForScreen(door, "Your choice?")) << operatorScreen(door).text();
    door.pressF8();
    EXPECT_EQ(door.waitForExit(), 0);
    door.settle();
    EXPECT_EQ(printable(door.callerBytes()), "");
    EXPECT_EQ(door.readFile("DOOR.SYS"), std::nullopt);
    EXPECT_EQ(door.readFile("door.sys"), std::nullopt);
  };
  DoorSession first(setup);
  localVisit(first);
  setup.sharedDirectory = first.directory();
  DoorSession second(setup);
  localVisit(second);
}

}  // namespace
}  // namespace door::e2e
