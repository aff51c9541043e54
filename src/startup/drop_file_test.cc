#include "startup/drop_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"

namespace door {
namespace {

using fakes::FakeFiles;
using fakes::raisedBy;
using fakes::RaisedError;

// Lines joined with the given line end, one after the last line too.
std::string lines(const std::vector<std::string>& each, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : each) text += line + end;
  return text;
}

std::string name25(const std::string& name) {
  return name + std::string(25 - name.size(), ' ');
}

// DOOR32.SYS: comm type, handle, rate, BBS, user record, real name, alias,
// security, minutes left, emulation, node.
std::vector<std::string> door32(const std::string& commType, const std::string& realName,
                                const std::string& emulation) {
  return {commType,  "7",  "115200", "Harbour BBS", "12", realName,
          "Sparrow", "20", "45",     emulation,     "3"};
}

// DOOR.SYS in its short form; the 52-line form adds 21 more lines.
std::vector<std::string> doorSys(const std::string& port, const std::string& display,
                                 const std::string& graphics, bool full) {
  std::vector<std::string> each = {
      port,       "19200",     "8",      "2",        "N",        display, "Y",   "Y",
      "Y",        "Ann Bonny", "Nassau", "555-0100", "555-0101", "",      "30",  "12",
      "12/20/26", "3600",      "60",     graphics,   "24",       "N",     "1,2", "1",
      "12/31/29", "7",         "Z",      "0",        "0",        "0",     "9999"};
  if (full) {
    for (const char* more :
         {"01/01/80", "C:\\BBS\\", "C:\\BBS\\", "Sysop Name", "Ann",      "00:00", "Y",
          "N",        "N",         "7",         "0",          "12/20/26", "10:00", "10:30",
          "0",        "0",         "0",         "0",          "0",        "0",     "0"}) {
      each.push_back(more);
    }
  }
  return each;
}

// The lines with line n (from 1) replaced.
std::vector<std::string> withLine(std::vector<std::string> each, std::size_t n,
                                  const std::string& text) {
  each.at(n - 1) = text;
  return each;
}

// DORINFOn.DEF: BBS, sysop first and last, port, rate, 0, first, last,
// city, graphics, security, minutes left; some write a 13th line.
std::vector<std::string> dorinfo(const std::string& port, const std::string& graphics,
                                 bool thirteen) {
  std::vector<std::string> each = {"HARBOUR BBS",     "JOHN",   "SYSOP", port,
                                   "9600 BAUD,N,8,1", "0",      "MARY",  "READ",
                                   "NASSAU",          graphics, "30",    "25"};
  if (thirteen) each.push_back("-1");
  return each;
}

TEST(DropFileTest, TheNameAfterTheLastSlashPicksTheFormat) {
  const struct {
    std::string path;
    DropFileFormat format;
  } cases[] = {
      {"DOOR32.SYS", DropFileFormat::door32Sys},
      {"/sbbs/node1/door32.sys", DropFileFormat::door32Sys},
      {"/mystic/temp1/Door.Sys", DropFileFormat::doorSys},
      {"DORINFO1.DEF", DropFileFormat::dorinfoDef},
      {"/bbs/dorinfo9.def", DropFileFormat::dorinfoDef},
      {"DORINFOA.DEF", DropFileFormat::dorinfoDef},
      {"dorinfoz.def", DropFileFormat::dorinfoDef},
      {"DORINFO0.DEF", DropFileFormat::record},
      {"DORINFO.DEF", DropFileFormat::record},
      {"DORINFO10.DEF", DropFileFormat::record},
      {"DORINFO#.DEF", DropFileFormat::record},
      {"/door.sys/CALLER.DAT", DropFileFormat::record},
      {"DOOR.SYS.BAK", DropFileFormat::record},
      {"C:\\BBS\\DOOR.SYS", DropFileFormat::record},
      {"PCBOARD.SYS", DropFileFormat::record},
      {"CHAIN.TXT", DropFileFormat::record},
  };
  for (const auto& c : cases) EXPECT_EQ(dropFileFormat(c.path), c.format) << c.path;
}

struct TextCase {
  std::string what;
  std::string path;
  std::string bytes;
  std::string baudText;
  Graphics graphicsMode;
  bool sysopDisplay;
  std::string callerName;
  std::optional<float> minutesLeft;
  std::string node;
};

TEST(DropFileTest, TextFormatsGiveTheCallersFields) {
  const std::string longName = "Bartholomew Roberts the Younger";
  const TextCase cases[] = {
      {"DOOR32.SYS, telnet, ANSI", "DOOR32.SYS", lines(door32("2", "Anne Read", "1")), "115200",
       Graphics::ansi, false, name25("Anne Read"), 45, "3"},
      {"DOOR32.SYS, serial, LF ends", "door32.sys", lines(door32("1", "Anne Read", "1"), "\n"),
       "115200", Graphics::ansi, false, name25("Anne Read"), 45, "3"},
      {"DOOR32.SYS, local, ASCII", "DOOR32.SYS", lines(door32("0", "Anne Read", "0")), "LOCAL",
       Graphics::plain, false, name25("Anne Read"), 45, "3"},
      {"DOOR32.SYS, no real name: the alias", "DOOR32.SYS", lines(door32("2", "", "2")), "115200",
       Graphics::ansi, false, name25("Sparrow"), 45, "3"},
      {"DOOR32.SYS, RIP and max graphics are ANSI", "DOOR32.SYS", lines(door32("2", "A", "4")),
       "115200", Graphics::ansi, false, name25("A"), 45, "3"},
      {"DOOR32.SYS, the emulation as the word ANSI", "door32.sys", lines(door32("2", "A", "ansi")),
       "115200", Graphics::ansi, false, name25("A"), 45, "3"},
      {"DOOR32.SYS, the emulation as the word ASCII", "door32.sys",
       lines(door32("2", "A", "ASCII")), "115200", Graphics::plain, false, name25("A"), 45, "3"},
      {"DOOR32.SYS, an unknown emulation is plain", "DOOR32.SYS", lines(door32("2", "A", "7")),
       "115200", Graphics::plain, false, name25("A"), 45, "3"},
      {"DOOR32.SYS, a long name is cut", "DOOR32.SYS", lines(door32("2", longName, "1")), "115200",
       Graphics::ansi, false, longName.substr(0, 25), 45, "3"},
      {"DOOR32.SYS, blanks around the fields, no last line end", "DOOR32.SYS",
       "  2 \r\n7\r\n 38400 \r\nB\r\n1\r\n  Anne Read  \r\nS\r\n20\r\n 10\t\r\n1\r\n 4 ", "38400",
       Graphics::ansi, false, name25("Anne Read"), 10, "4"},
      {"DOOR.SYS, short form", "DOOR.SYS", lines(doorSys("COM1:", "N", "GR", false)), "19200",
       Graphics::ansi, false, name25("Ann Bonny"), 60, "2"},
      {"DOOR.SYS, 52 lines, display on, plain", "DOOR.SYS",
       lines(doorSys("COM2:", "Y", "NG", true)), "19200", Graphics::plain, true,
       name25("Ann Bonny"), 60, "2"},
      {"DOOR.SYS, COM0: is a local log-on", "DOOR.SYS", lines(doorSys("COM0:", "N", "7E", false)),
       "LOCAL", Graphics::plain, false, name25("Ann Bonny"), 60, "2"},
      {"DOOR.SYS, LF ends, lower case", "door.sys", lines(doorSys("com0", "y", "gr", false), "\n"),
       "LOCAL", Graphics::ansi, true, name25("Ann Bonny"), 60, "2"},
      {"DORINFO1.DEF, 13 lines", "DORINFO1.DEF", lines(dorinfo("COM1", "1", true)), "9600",
       Graphics::ansi, false, name25("MARY READ"), 25, ""},
      {"DORINFO1.DEF, 12 lines, plain", "dorinfo1.def", lines(dorinfo("COM2", "0", false)), "9600",
       Graphics::plain, false, name25("MARY READ"), 25, ""},
      {"DORINFOB.DEF, COM0 is a local log-on, graphics 2", "DORINFOB.DEF",
       lines(dorinfo("COM0", "2", false), "\n"), "LOCAL", Graphics::ansi, false,
       name25("MARY READ"), 25, ""},
      {"text with NUL bytes and a CTRL-Z after the fields", "DORINFO2.DEF",
       lines(dorinfo("COM1", "1", false)).replace(0, 1, std::string(1, '\0')) + "\x1a" + "junk",
       "9600", Graphics::ansi, false, name25("MARY READ"), 25, ""},
      {"DOOR.SYS, a CTRL-Z inside line 14 (a password hash), CTRL-Z, CR and LF after the end",
       "DOOR.SYS",
       lines(withLine(doorSys("COM1:", "N", "GR", false), 14, "\x9f\x1a\x03Q")) + "\x1a\r\n\x1a",
       "19200", Graphics::ansi, false, name25("Ann Bonny"), 60, "2"},
      {"DOOR32.SYS, a CTRL-Z inside the caller's name", "DOOR32.SYS",
       lines(door32("2", "Anne\x1aRead", "1")) + "\x1a", "115200", Graphics::ansi, false,
       name25("Anne\x1aRead"), 45, "3"},
  };
  for (const TextCase& c : cases) {
    FakeFiles files;
    files.contents[c.path] = c.bytes;
    const CallerFacts caller = readDropFile(files, c.path);
    EXPECT_EQ(caller.baudText, c.baudText) << c.what;
    EXPECT_EQ(caller.graphicsMode, c.graphicsMode) << c.what;
    EXPECT_EQ(caller.sysopDisplay, c.sysopDisplay) << c.what;
    EXPECT_EQ(caller.callerName, c.callerName) << c.what;
    EXPECT_EQ(caller.minutesLeft, c.minutesLeft) << c.what;
    EXPECT_EQ(caller.node, c.node) << c.what;
  }
}

TEST(DropFileTest, DorinfoNamesWithOnlyOnePart) {
  const struct {
    std::string first;
    std::string last;
    std::string name;
  } cases[] = {{"MARY", "", "MARY"}, {"", "READ", "READ"}, {"", "", ""}};
  for (const auto& c : cases) {
    std::vector<std::string> each = dorinfo("COM1", "1", false);
    each[6] = c.first;
    each[7] = c.last;
    FakeFiles files;
    files.contents["DORINFO1.DEF"] = lines(each);
    EXPECT_EQ(readDropFile(files, "DORINFO1.DEF").callerName, name25(c.name));
  }
}

// What a BBS writes for the minutes left: a number of 0 or less is no time
// left, anything that is no usable number is as if not given.
TEST(DropFileTest, MinutesLeftOfZeroAreNoTimeLeftAndNoNumberIsNoneGiven) {
  const struct {
    std::string field;
    std::optional<float> minutes;
  } cases[] = {
      {"45", 45},   {" 2.5 ", 2.5f}, {"0", 0},     {"00", 0},    {"-5", 0}, {"+3", 3},
      {".5", 0.5f}, {"", {}},        {"none", {}}, {"1E39", {}}, {"-", {}}, {"x9", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> each = door32("2", "A", "1");
    each[8] = c.field;
    std::vector<std::string> doorSysLines = doorSys("COM1:", "N", "GR", false);
    doorSysLines[18] = c.field;
    std::vector<std::string> dorinfoLines = dorinfo("COM1", "1", false);
    dorinfoLines[11] = c.field;
    FakeFiles files;
    files.contents["DOOR32.SYS"] = lines(each);
    files.contents["DOOR.SYS"] = lines(doorSysLines);
    files.contents["DORINFO1.DEF"] = lines(dorinfoLines);
    for (const char* path : {"DOOR32.SYS", "DOOR.SYS", "DORINFO1.DEF"}) {
      EXPECT_EQ(readDropFile(files, path).minutesLeft, c.minutes)
          << path << " \"" << c.field << '"';
    }
  }
}

TEST(DropFileTest, ATextDropFileTooShortOrUnreadableEndsTheDoor) {
  std::vector<std::string> tenLines = door32("2", "A", "1");
  tenLines.pop_back();
  std::vector<std::string> nineteen = doorSys("COM1:", "N", "GR", false);
  nineteen.resize(19);
  std::vector<std::string> eleven = dorinfo("COM1", "1", false);
  eleven.pop_back();
  const struct {
    std::string what;
    std::string path;
    std::string bytes;
    bool directory;
    RaisedError error;
  } cases[] = {
      {"DOOR32.SYS of ten lines",
       "/n1/DOOR32.SYS",
       lines(tenLines),
       false,
       {kInputPastEnd, "/n1/DOOR32.SYS"}},
      {"DOOR.SYS of nineteen lines",
       "DOOR.SYS",
       lines(nineteen),
       false,
       {kInputPastEnd, "DOOR.SYS"}},
      {"DORINFO1.DEF of eleven lines",
       "DORINFO1.DEF",
       lines(eleven),
       false,
       {kInputPastEnd, "DORINFO1.DEF"}},
      {"an empty DOOR.SYS", "DOOR.SYS", "", false, {kInputPastEnd, "DOOR.SYS"}},
      {"a 128-byte record named DOOR.SYS",
       "DOOR.SYS",
       std::string(128, 'x'),
       false,
       {kInputPastEnd, "DOOR.SYS"}},
      {"too few fields before the CTRL-Z that ends the file",
       "DOOR32.SYS",
       "2\r\n7\r\n\x1a\r\n\x1a\x1a\n",
       false,
       {kInputPastEnd, "DOOR32.SYS"}},
      {"DOOR32.SYS a directory", "DOOR32.SYS", "", true, {kPathFileAccessError, "DOOR32.SYS"}},
  };
  for (const auto& c : cases) {
    FakeFiles files;
    if (c.directory) {
      files.directories.insert(c.path);
    } else {
      files.contents[c.path] = c.bytes;
    }
    EXPECT_EQ(raisedBy([&] { readDropFile(files, c.path); }), c.error) << c.what;
  }
}

// A missing record is created empty; a missing text drop file is never
// made. Both read as the empty record.
TEST(DropFileTest, AMissingDropFileReadsAsAnEmptyRecordAndOnlyTheRecordIsMade) {
  const struct {
    const char* path;
    bool made;
  } cases[] = {{"DOOR32.SYS", false},
               {"/bbs/node1/door.sys", false},
               {"DORINFO1.DEF", false},
               {"CALLER.DAT", true}};
  for (const auto& c : cases) {
    FakeFiles files;
    const CallerFacts caller = readDropFile(files, c.path);
    EXPECT_EQ(files.exists(c.path), c.made) << c.path;
    EXPECT_EQ(caller.baudText, std::string(5, '\0')) << c.path;
    EXPECT_EQ(caller.callerName, std::string(25, '\0')) << c.path;
    EXPECT_EQ(caller.graphicsMode, Graphics::plain) << c.path;
    EXPECT_FALSE(caller.sysopDisplay) << c.path;
    EXPECT_EQ(caller.minutesLeft, std::nullopt) << c.path;
    EXPECT_EQ(caller.node, "") << c.path;
  }
}

TEST(DropFileTest, ALongerRecordFileReadsItsFirst128Bytes) {
  // The 144-byte form: the record, then sixteen bytes of the BBS's own.
  std::string bytes(128, ' ');
  bytes.replace(0, 2, "-1");
  bytes[11] = 'Y';
  bytes.replace(18, 5, "Telne");
  bytes.replace(84, 7, "Sparrow");
  bytes += std::string(16, 'x');
  FakeFiles files;
  files.contents["PCBOARD.SYS"] = bytes;
  const CallerFacts caller = readDropFile(files, "PCBOARD.SYS");
  EXPECT_EQ(caller.baudText, "Telne");
  EXPECT_EQ(caller.graphicsMode, Graphics::ansi);
  EXPECT_TRUE(caller.sysopDisplay);
  EXPECT_EQ(caller.callerName, name25("Sparrow"));
  EXPECT_EQ(caller.minutesLeft, std::nullopt);
  EXPECT_EQ(caller.node, "");
}

}  // namespace
}  // namespace door
