#include "startup/door_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/letter_case.h"
#include "fakes/fake_platform.h"
#include "startup/error_trap.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;
using Verdict = CheckLine::Verdict;

class FakeSetupFacts : public SetupFacts {
 public:
  std::string currentDirectory() override {
    failIf("current directory");
    return "/srv/door";
  }
  std::string variable(const std::string& name) override {
    failIf("variable");
    const auto found = variables.find(name);
    return found == variables.end() ? "" : found->second;
  }
  bool canRun(const std::string& program) override { return runnable.count(program) > 0; }
  bool canCreate(const std::string& name) override {
    failIf("can create");
    return !readOnly.count(name);
  }
  bool isLink(const std::string& name) override { return links.count(name) > 0; }
  bool isDirectory(const std::string& path) override { return directories.count(path) > 0; }
  bool canWriteIn(const std::string& directory) override { return !readOnly.count(directory); }
  std::vector<std::string> namesIgnoringCase(const std::string& name) override {
    std::vector<std::string> names;
    for (const auto& [stored, bytes] : files->contents) {
      if (sameIgnoringCase(stored, name)) names.push_back(stored);
    }
    return names;
  }

  std::string shellSyntaxError(const std::string& shell, const std::string& file) override {
    const auto found = syntaxErrors.find(shell + " " + file);
    return found == syntaxErrors.end() ? "" : found->second;
  }

  // A failure of the machine itself, thrown when the named fact is asked.
  std::string failingFact;
  std::function<void()> failure;
  std::map<std::string, std::string> variables;
  std::set<std::string> runnable{"/bin/sh"};
  std::set<std::string> readOnly;  // files and directories
  std::set<std::string> directories{".", "/"};
  std::set<std::string> links;
  // What the shell says of a file: "shell file" to its complaint.
  std::map<std::string, std::string> syntaxErrors;
  const fakes::FakeFiles* files = nullptr;

 private:
  void failIf(const std::string& fact) {
    if (fact == failingFact) failure();
  }
};

// The 128-byte record of a caller at 2400 bit/s with ANSI.
std::string callerRecord(const std::string& rate = " 2400") {
  std::string record(128, ' ');
  record.replace(0, 2, " 0");
  record[11] = 'Y';
  record.replace(18, 5, rate);
  record.replace(84, 12, "Ada Lovelace");
  return record;
}

const char kConfig[] = "CALLER.DAT\r\nCOM2\r\nExample BBS\r\n5\r\n30\r\n";
const char kMenu[] =
    "1) Help\r\n2) Files\r\n3) Restore\r\n4) Leave\r\nChoice?\r\nFile name?\r\nVolume?\r\n";

// DOOR32.SYS of a telnet caller with ANSI, 45 minutes left, node 3.
std::string door32(const std::string& commType = "2") {
  return commType +
         "\r\n7\r\n115200\r\nHarbour BBS\r\n12\r\nAnne Read\r\nSparrow\r\n20\r\n45\r\n1\r\n3\r\n";
}

// A door directory in place, on fake devices: a caller on COM2 at 2400.
struct DoorDirectory {
  DoorDirectory() {
    fake.files.contents = {{"KVRN.CFG", kConfig},
                           {"MAIN.MNU", kMenu},
                           {"CALLER.DAT", callerRecord()},
                           {"HELP.INF", "Help one\r\nHelp two\r\n"},
                           {"FILES.LST", "GAME.ZIP  games\r\n"},
                           {"KVRN3.BAT", "echo restoring \"$1\"\n"}};
    facts.files = &fake.files;
  }

  std::vector<CheckLine> check() {
    const auto before = fake.files.contents;
    std::vector<CheckLine> lines =
        checkDoorDirectory(vorbeckProfile(), arguments, {fake.files, fake.link, facts});
    // The check reads; it never makes, changes or removes a file.
    EXPECT_EQ(fake.files.contents, before);
    EXPECT_TRUE(fake.link.openedWith.empty());
    EXPECT_EQ(fake.link.sent, "");
    return lines;
  }

  // KVRN.CFG with the items that count in minutes, the caller on COM2.
  void config(const std::string& idle, const std::string& allowed) {
    fake.files.contents["KVRN.CFG"] =
        "CALLER.DAT\r\nCOM2\r\nExample BBS\r\n" + idle + "\r\n" + allowed + "\r\n";
  }

  FakePlatform fake;
  FakeSetupFacts facts;
  std::vector<std::string> arguments{"--check"};
};

// The line that begins with the item's name; fails the test without one.
CheckLine lineOf(const std::vector<CheckLine>& lines, const std::string& item) {
  for (const CheckLine& line : lines) {
    if (line.text.starts_with(item)) return line;
  }
  ADD_FAILURE() << "no line for " << item << " in\n" << checkReportText(lines);
  return {};
}

TEST(DoorCheckTest, ADoorDirectoryInPlaceHasALineForEveryItemAllOk) {
  DoorDirectory directory;
  const std::vector<CheckLine> lines = directory.check();
  const std::vector<std::string> items = {"door directory: /srv/door",
                                          "options:",
                                          "KVRN.CFG item 1",
                                          "KVRN.CFG item 2",
                                          "KVRN.CFG item 3",
                                          "KVRN.CFG item 4",
                                          "KVRN.CFG item 5",
                                          "MAIN.MNU",
                                          "drop file",
                                          "port",
                                          "mode",
                                          "HELP.INF",
                                          "files.lst",
                                          "KVRN3.BAT",
                                          "PENDQ.DAT",
                                          "UNSENT.LOG"};
  ASSERT_EQ(lines.size(), items.size()) << checkReportText(lines);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(lines[i].text.starts_with(items[i])) << lines[i].text;
    EXPECT_EQ(lines[i].verdict, Verdict::ok) << lines[i].text;
  }
  EXPECT_EQ(checkExitStatus(lines), 0);
  EXPECT_EQ(lineOf(lines, "KVRN.CFG item 3").text,
            "KVRN.CFG item 3, BBS name: \"Example BBS\", the goodbye reads \"Vorbeck Returning "
            "you to the Example BBS\"");
  EXPECT_EQ(lineOf(lines, "drop file").text,
            "drop file \"CALLER.DAT\": 128-byte record, caller \"Ada Lovelace\", ANSI, rate "
            "\" 2400\", it gives no minutes left (KVRN.CFG's allowance holds)");
  EXPECT_EQ(lineOf(lines, "port").text,
            "port \"COM2\" (/dev/ttyS1): a serial port, carrier present");
  EXPECT_EQ(lineOf(lines, "mode").text, "mode: remote, the caller on \"COM2\" at \" 2400\"");
  EXPECT_EQ(lineOf(lines, "KVRN3.BAT").text, "KVRN3.BAT: found, run by /bin/sh");
  // A file with its own line is run by it, when it may be run.
  DoorDirectory ownLine;
  ownLine.fake.files.contents["KVRN3.BAT"] = "#!/bin/bash\necho\n";
  ownLine.facts.runnable.insert({"./KVRN3.BAT", "/bin/bash"});
  const CheckLine batch = lineOf(ownLine.check(), "KVRN3.BAT");
  EXPECT_EQ(batch.verdict, Verdict::ok);
  EXPECT_EQ(batch.text, "KVRN3.BAT: found, run by its own line #!/bin/bash");
  // The hang-up grace has its line when it is set.
  DoorDirectory grace;
  grace.facts.variables["KVRN_HANGUP_GRACE"] = "60";
  const CheckLine graceLine = lineOf(grace.check(), "KVRN_HANGUP_GRACE");
  EXPECT_EQ(graceLine.verdict, Verdict::ok);
  EXPECT_EQ(graceLine.text,
            "KVRN_HANGUP_GRACE \"60\": after a hang-up KVRN3.BAT has 60 seconds to finish, then it "
            "is ended");
}

// Files saved by a Linux editor, LF line ends and a byte-order mark
// before the text, read as the same files with CR LF do.
TEST(DoorCheckTest, LfLineEndsAndAByteOrderMarkAreNoMistake) {
  DoorDirectory directory;
  for (const char* name : {"KVRN.CFG", "MAIN.MNU", "HELP.INF", "FILES.LST"}) {
    std::string& text = directory.fake.files.contents[name];
    std::erase(text, '\r');
    text.insert(0, "\xEF\xBB\xBF");
  }
  const std::vector<CheckLine> lines = directory.check();
  EXPECT_EQ(checkExitStatus(lines), 0) << checkReportText(lines);
  EXPECT_EQ(lineOf(lines, "KVRN.CFG item 1").text, "KVRN.CFG item 1, drop file: \"CALLER.DAT\"");
  EXPECT_EQ(lineOf(lines, "MAIN.MNU").text, "MAIN.MNU: seven lines, the menu prompt \"Choice?\"");
  EXPECT_EQ(lineOf(lines, "HELP.INF").text, "HELP.INF (the help text, menu choice 1): 2 lines");
}

// Each mistake a new set-up makes, and the line that names it.
TEST(DoorCheckTest, EverySetUpMistakeIsCaughtOnItsLine) {
  const struct {
    const char* mistake;
    std::function<void(DoorDirectory&)> make;
    const char* item;
    Verdict verdict;
    const char* says;
  } cases[] = {
      {"no KVRN.CFG", [](DoorDirectory& t) { t.fake.files.contents.erase("KVRN.CFG"); }, "KVRN.CFG",
       Verdict::missing, "not found"},
      {"KVRN.CFG with four items",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN.CFG"] = "CALLER.DAT\r\nCOM2\r\nExample BBS\r\n5\r\n";
       },
       "KVRN.CFG item 5", Verdict::missing, "ends after item 4 (error 62"},
      {"an unquoted BBS name with a comma moves the items on",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN.CFG"] = "CALLER.DAT\r\nCOM2\r\nBits, Bytes BBS\r\n5\r\n30\r\n";
       },
       "KVRN.CFG item 4", Verdict::wrong, "\"Bytes BBS\" is no number, so 0 minutes: a remote"},
      {"a BBS name that begins with its own \"the\"",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN.CFG"] =
             "CALLER.DAT\r\nCOM2\r\nThe Lighthouse BBS\r\n5\r\n30\r\n";
       },
       "KVRN.CFG item 3", Verdict::wrong,
       "reads \"Vorbeck Returning you to the The Lighthouse BBS\"; leave \"The\" out"},
      {"an idle limit of 0", [](DoorDirectory& t) { t.config("0", "30"); }, "KVRN.CFG item 4",
       Verdict::wrong,
       "\"0\" is 0 minutes: a remote caller is logged off at the first prompt, within a second"},
      {"an idle limit in words", [](DoorDirectory& t) { t.config("abc", "30"); }, "KVRN.CFG item 4",
       Verdict::wrong,
       "\"abc\" is no number, so 0 minutes: a remote caller is logged off at the first"},
      {"an idle limit below 0", [](DoorDirectory& t) { t.config("-5", "30"); }, "KVRN.CFG item 4",
       Verdict::wrong, "\"-5\" is below 0 minutes: a remote caller is logged"},
      {"an idle limit beyond any number", [](DoorDirectory& t) { t.config("1E39", "30"); },
       "KVRN.CFG item 4", Verdict::wrong, "ends at its first prompt, silently (error 6)"},
      {"minutes allowed in words", [](DoorDirectory& t) { t.config("5", "thirty"); },
       "KVRN.CFG item 5", Verdict::wrong,
       "\"thirty\" is no number, so 0 minutes: the caller has no time, a visit ends during the "
       "main screen"},
      {"no minutes allowed", [](DoorDirectory& t) { t.config("5", "0"); }, "KVRN.CFG item 5",
       Verdict::wrong, "\"0\" is 0 minutes: the caller has no time"},
      {"minutes allowed beyond any number", [](DoorDirectory& t) { t.config("5", "1E39"); },
       "KVRN.CFG item 5", Verdict::wrong, "the door ends at start-up (error 6)"},
      {"a blank line before the drop file leaves it no name",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN.CFG"] = "\r\nCALLER.DAT\r\nCOM2\r\nExample BBS\r\n5\r\n30\r\n";
       },
       "drop file", Verdict::wrong, "no file name (error 64"},
      {"no MAIN.MNU", [](DoorDirectory& t) { t.fake.files.contents.erase("MAIN.MNU"); }, "MAIN.MNU",
       Verdict::missing, "not found"},
      {"MAIN.MNU of six lines",
       [](DoorDirectory& t) {
         t.fake.files.contents["MAIN.MNU"] = "1\r\n2\r\n3\r\n4\r\nChoice?\r\nFile?\r\n";
       },
       "MAIN.MNU", Verdict::wrong, "6 lines, seven needed"},
      {"no drop file where KVRN.CFG says",
       [](DoorDirectory& t) { t.fake.files.contents.erase("CALLER.DAT"); }, "drop file",
       Verdict::missing, "not found; a visit without it creates it empty"},
      {"no DOOR.SYS where KVRN.CFG says",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN.CFG"] = "DOOR.SYS\r\nCOM2\r\nExample BBS\r\n5\r\n30\r\n";
       },
       "drop file", Verdict::missing,
       "not found; a visit without it runs in local mode and makes none"},
      {"--drop-file in a directory this user cannot make",
       [](DoorDirectory& t) {
         t.arguments.push_back("--drop-file=/bbs/drop/node1/door32.sys");
         t.facts.readOnly.insert("/");
       },
       "drop file", Verdict::wrong,
       "into /bbs/drop/node1, which is not there, and this user cannot make it in /"},
      {"KVRN.CFG beside a kvrn.cfg",
       [](DoorDirectory& t) { t.fake.files.contents["kvrn.cfg"] = "old\r\n"; },
       "KVRN.CFG:", Verdict::wrong,
       "KVRN.CFG: kvrn.cfg is there too, differing only in letter case; the door reads KVRN.CFG"},
      {"two files.lst, neither named as the door names it",
       [](DoorDirectory& t) { t.fake.files.contents["Files.Lst"] = "OLD.ZIP\r\n"; },
       "files.lst:", Verdict::wrong,
       "files.lst: Files.Lst is there too, differing only in letter case; the door reads "
       "FILES.LST"},
      {"an empty drop file left by an earlier visit",
       [](DoorDirectory& t) { t.fake.files.contents["CALLER.DAT"] = ""; }, "drop file",
       Verdict::wrong, "empty"},
      {"a rate beyond any number",
       [](DoorDirectory& t) { t.fake.files.contents["CALLER.DAT"] = callerRecord("9E99 "); },
       "drop file", Verdict::wrong, "the rate \"9E99 \" is beyond any number (error 6"},
      {"an empty DOOR32.SYS",
       [](DoorDirectory& t) {
         t.fake.files.contents["DOOR32.SYS"] = "";
         t.arguments.push_back("--drop-file=DOOR32.SYS");
       },
       "drop file", Verdict::wrong, "DOOR32.SYS format, error 62"},
      {"a DOOR.SYS cut short",
       [](DoorDirectory& t) {
         t.fake.files.contents["DOOR.SYS"] = "COM1:\r\n19200\r\n8\r\n";
         t.arguments.push_back("--drop-file=DOOR.SYS");
       },
       "drop file", Verdict::wrong, "DOOR.SYS format, error 62"},
      {"an option the door does not know",
       [](DoorDirectory& t) { t.arguments.push_back("--dropfile=DOOR.SYS"); }, "options",
       Verdict::wrong, "Unknown option --dropfile"},
      {"a port that does not exist",
       [](DoorDirectory& t) {
         t.fake.link.port = {"/dev/ttyS1", PortFacts::Kind::missing, false, false,
                             "No such file or directory"};
         t.fake.link.carrier = false;
       },
       "port", Verdict::wrong,
       "does not exist (No such file or directory); a visit runs in local mode; the port is COM0 "
       "(none), COM1 to COM9, a device's path such as /dev/ttyUSB0, or /dev/stdin for the caller "
       "on the door's own terminal"},
      {"a port name in lower case, which names a file",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN.CFG"] = "CALLER.DAT\r\ncom1\r\nExample BBS\r\n5\r\n30\r\n";
         t.fake.link.port = {"com1", PortFacts::Kind::missing, false, false,
                             "No such file or directory"};
         t.fake.link.carrier = false;
       },
       "port", Verdict::wrong, "local mode; write the port in capitals, COM1"},
      {"a port that is not a terminal",
       [](DoorDirectory& t) {
         t.fake.link.port = {"/dev/null", PortFacts::Kind::notTerminal, false, false, ""};
         t.fake.link.carrier = false;
       },
       "port", Verdict::wrong, "is not a terminal"},
      {"a port the door may not open",
       [](DoorDirectory& t) {
         t.fake.link.port = {"/dev/ttyS1", PortFacts::Kind::unopenable, false, false,
                             "Permission denied"};
         t.fake.link.carrier = false;
       },
       "port", Verdict::wrong, "cannot be opened (Permission denied)"},
      {"a rate no serial port takes",
       [](DoorDirectory& t) { t.fake.files.contents["CALLER.DAT"] = callerRecord("14400"); },
       "mode", Verdict::wrong, "takes no rate \"14400\" (error 64"},
      {"no HELP.INF", [](DoorDirectory& t) { t.fake.files.contents.erase("HELP.INF"); }, "HELP.INF",
       Verdict::missing, "not found"},
      {"files.lst a directory",
       [](DoorDirectory& t) {
         t.fake.files.contents.erase("FILES.LST");
         t.fake.files.directories.insert("files.lst");
       },
       "files.lst", Verdict::wrong, "error 75"},
      {"no KVRN3.BAT", [](DoorDirectory& t) { t.fake.files.contents.erase("KVRN3.BAT"); },
       "KVRN3.BAT", Verdict::missing, "not found"},
      {"COMSPEC naming a program that is not there",
       [](DoorDirectory& t) { t.facts.variables["COMSPEC"] = "C:\\COMMAND.COM"; }, "KVRN3.BAT",
       Verdict::wrong, "COMSPEC's C:\\COMMAND.COM cannot be run"},
      {"KVRN3.BAT whose #! line names a program that is not there",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN3.BAT"] = "#!/bin/bash\necho\n";
         t.facts.runnable.insert("./KVRN3.BAT");
       },
       "KVRN3.BAT", Verdict::wrong, "its own line #!/bin/bash cannot be run"},
      {"KVRN3.BAT with a #! line but no execute permission",
       [](DoorDirectory& t) { t.fake.files.contents["KVRN3.BAT"] = "#!/bin/sh\necho\n"; },
       "KVRN3.BAT", Verdict::wrong, "no execute permission"},
      {"KVRN3.BAT with DOS line ends for /bin/sh",
       [](DoorDirectory& t) { t.fake.files.contents["KVRN3.BAT"] = "echo restoring\r\n"; },
       "KVRN3.BAT", Verdict::wrong,
       "its lines end in CR LF, which /bin/sh takes as part of each command; give it LF line "
       "ends: sed -i 's/\\r$//' KVRN3.BAT"},
      {"KVRN3.BAT with DOS line ends and a #! line",
       [](DoorDirectory& t) {
         t.fake.files.contents["kvrn3.bat"] = "#!/bin/sh\r\necho restoring\r\n";
         t.fake.files.contents.erase("KVRN3.BAT");
         t.facts.runnable.insert("./kvrn3.bat");
       },
       "KVRN3.BAT", Verdict::wrong,
       "its lines end in CR LF: the system takes the CR as part of the #! line's program "
       "(\"/bin/sh\" and a CR), which is not there; give it LF line ends: sed -i 's/\\r$//' "
       "kvrn3.bat"},
      {"KVRN3.BAT in bash's syntax without a #! line",
       [](DoorDirectory& t) {
         t.facts.syntaxErrors["/bin/sh KVRN3.BAT"] = "KVRN3.BAT: 2: Syntax error: \"(\" unexpected";
       },
       "KVRN3.BAT", Verdict::wrong,
       "found, but /bin/sh cannot read it: KVRN3.BAT: 2: Syntax error: \"(\" unexpected; every "
       "restore request fails there (exit 2)"},
      {"KVRN3.BAT in bash's syntax with #!/bin/sh",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN3.BAT"] = "#!/bin/sh\nf() (\n";
         t.facts.runnable.insert("./KVRN3.BAT");
         t.facts.syntaxErrors["/bin/sh KVRN3.BAT"] = "KVRN3.BAT: 3: Syntax error: end of file";
       },
       "KVRN3.BAT", Verdict::wrong, "its own line #!/bin/sh cannot read it: KVRN3.BAT: 3"},
      {"a hang-up grace in words",
       [](DoorDirectory& t) { t.facts.variables["KVRN_HANGUP_GRACE"] = "abc"; },
       "KVRN_HANGUP_GRACE", Verdict::wrong,
       "KVRN_HANGUP_GRACE \"abc\" is no whole number of seconds from 0 to 86400: after a "
       "hang-up KVRN3.BAT has the 300 seconds of the default"},
      {"a hang-up grace below 0",
       [](DoorDirectory& t) { t.facts.variables["KVRN_HANGUP_GRACE"] = "-5"; }, "KVRN_HANGUP_GRACE",
       Verdict::wrong, "the 300 seconds of the default"},
      {"a hang-up grace beyond a day",
       [](DoorDirectory& t) { t.facts.variables["KVRN_HANGUP_GRACE"] = "99999"; },
       "KVRN_HANGUP_GRACE", Verdict::wrong, "the 300 seconds of the default"},
      {"a directory that does not take PENDQ.DAT",
       [](DoorDirectory& t) { t.facts.readOnly.insert("PENDQ.DAT"); }, "PENDQ.DAT", Verdict::wrong,
       "cannot write it here; a restore request still goes to KVRN3.BAT"},
      {"PENDQ.DAT a symbolic link", [](DoorDirectory& t) { t.facts.links.insert("PENDQ.DAT"); },
       "PENDQ.DAT", Verdict::wrong,
       "a symbolic link, which the door never writes through; a restore request still goes"},
      {"UNSENT.LOG a symbolic link", [](DoorDirectory& t) { t.facts.links.insert("UNSENT.LOG"); },
       "UNSENT.LOG", Verdict::wrong,
       "a symbolic link, which the door never writes through; a request KVRN3.BAT does not"},
      {"a directory that does not take UNSENT.LOG",
       [](DoorDirectory& t) { t.facts.readOnly.insert("UNSENT.LOG"); }, "UNSENT.LOG",
       Verdict::wrong, "a request KVRN3.BAT does not take is lost, only the system log has it"},
      {"a log that cannot be written",
       [](DoorDirectory& t) {
         t.arguments.push_back("--log=/var/log/door/visits.log");
         t.facts.readOnly.insert("/var/log/door/visits.log");
       },
       "log /var/log/door/visits.log", Verdict::wrong, "cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mistake);
    DoorDirectory directory;
    c.make(directory);
    const std::vector<CheckLine> lines = directory.check();
    const CheckLine line = lineOf(lines, c.item);
    EXPECT_EQ(line.verdict, c.verdict) << line.text;
    EXPECT_NE(line.text.find(c.says), std::string::npos) << line.text;
    EXPECT_EQ(checkExitStatus(lines), 1);
  }
}

TEST(DoorCheckTest, ModeLineGivesTheVisitsDecisionAndEveryReasonForLocalMode) {
  const struct {
    const char* setUp;
    std::function<void(DoorDirectory&)> make;
    const char* says;
  } cases[] = {
      {"no carrier", [](DoorDirectory& t) { t.fake.link.carrier = false; },
       "mode: local, nothing goes to the port: no carrier on \"COM2\""},
      {"COM0",
       [](DoorDirectory& t) {
         t.fake.files.contents["KVRN.CFG"] = "CALLER.DAT\r\nCOM0\r\nExample BBS\r\n5\r\n30\r\n";
         t.fake.link.port = {"", PortFacts::Kind::none, false, false, ""};
       },
       "mode: local, nothing goes to the port: the port is COM0"},
      {"a local log-on and no carrier",
       [](DoorDirectory& t) {
         t.fake.files.contents["CALLER.DAT"] = callerRecord("LOCAL");
         t.fake.link.carrier = false;
       },
       "mode: local, nothing goes to the port: no carrier on \"COM2\"; the drop file's local "
       "log-on (rate LOCAL)"},
      {"a rate that is no number",
       [](DoorDirectory& t) { t.fake.files.contents["CALLER.DAT"] = callerRecord("Telne"); },
       "mode: local, nothing goes to the port: the drop file's rate \"Telne\" is no rate"},
      {"the door's own terminal, whatever the drop file says",
       [](DoorDirectory& t) {
         t.fake.files.contents["DOOR32.SYS"] = door32("0");
         t.arguments.push_back("--drop-file=DOOR32.SYS");
         t.fake.link.ownTerminalPort = "COM2";
         t.fake.link.carrier = false;
       },
       "mode: remote, the caller gets the visit on the door's own terminal, no operator's "
       "screen"},
      {"a locked rate", [](DoorDirectory& t) { t.arguments.push_back("/C"); },
       "mode: remote, the caller on \"COM2\" at \" 19200\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setUp);
    DoorDirectory directory;
    c.make(directory);
    const std::vector<CheckLine> lines = directory.check();
    const CheckLine line = lineOf(lines, "mode");
    EXPECT_EQ(line.verdict, Verdict::ok);
    EXPECT_EQ(line.text, c.says);
  }
}

TEST(DoorCheckTest, DropFileLineNamesFormatCallerGraphicsRateAndMinutes) {
  DoorDirectory directory;
  directory.fake.files.contents["DOOR32.SYS"] = door32();
  directory.arguments.push_back("--drop-file=DOOR32.SYS");
  const std::vector<CheckLine> lines = directory.check();
  EXPECT_EQ(lineOf(lines, "KVRN.CFG item 1").text,
            "KVRN.CFG item 1, drop file: \"CALLER.DAT\", --drop-file DOOR32.SYS in its place");
  EXPECT_EQ(lineOf(lines, "drop file").text,
            "drop file \"DOOR32.SYS\": DOOR32.SYS format, node \"3\", caller \"Anne Read\", "
            "ANSI, rate \"115200\", 45 minutes left");
  EXPECT_EQ(checkExitStatus(lines), 0);
}

TEST(DoorCheckTest, DropFileLineSaysWhenNoMinutesAreLeft) {
  DoorDirectory directory;
  std::string noTime = door32();
  noTime.replace(noTime.find("\r\n45\r\n"), 6, "\r\n0\r\n");
  directory.fake.files.contents["DOOR32.SYS"] = noTime;
  directory.arguments.push_back("--drop-file=DOOR32.SYS");
  const CheckLine line = lineOf(directory.check(), "drop file");
  EXPECT_EQ(line.verdict, Verdict::ok);
  EXPECT_TRUE(line.text.ends_with(
      "rate \"115200\", 0 minutes left: the caller has no time, a visit ends during the main "
      "screen"))
      << line.text;
}

// The BBS writes the file named by --drop-file for each visit, and some
// remove it afterwards: its absence is no fault while its directory is
// there or can be made.
TEST(DoorCheckTest, ADropFileOnTheCommandLineIsTheBbssToWrite) {
  const struct {
    const char* setUp;
    std::string path;
    std::set<std::string> directories;
    std::set<std::string> readOnly;
    Verdict verdict;
    std::string says;
  } cases[] = {
      {"its directory there",
       "/sbbs/node1/DOOR32.SYS",
       {"/sbbs/node1"},
       {},
       Verdict::ok,
       "DOOR32.SYS format, not there now: the BBS writes it for each visit, into /sbbs/node1, "
       "which is there; --check run by the BBS shows it (a visit without it runs in local mode "
       "and makes none)"},
      {"in the door directory",
       "DOOR.SYS",
       {},
       {},
       Verdict::ok,
       "DOOR.SYS format, not there now: the BBS writes it for each visit, into ., which is "
       "there"},
      {"its directory still to be made",
       "/enigma/drop/node1/DOOR32.SYS",
       {"/enigma"},
       {},
       Verdict::ok,
       "into /enigma/drop/node1, which is not there yet: the BBS makes it (this user could, in "
       "/enigma)"},
      {"a directory this user cannot make",
       "/enigma/drop/node1/DOOR32.SYS",
       {"/enigma"},
       {"/enigma"},
       Verdict::wrong,
       "into /enigma/drop/node1, which is not there, and this user cannot make it in /enigma"},
      {"a record",
       "/bbs/node2/CALLER.DAT",
       {"/bbs/node2"},
       {},
       Verdict::ok,
       "128-byte record, not there now: the BBS writes it for each visit, into /bbs/node2, which "
       "is there; --check run by the BBS shows it (a visit without it creates it empty and runs "
       "in local mode)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setUp);
    DoorDirectory directory;
    directory.facts.directories.insert(c.directories.begin(), c.directories.end());
    directory.facts.readOnly = c.readOnly;
    directory.arguments.push_back("--drop-file=" + c.path);
    const std::vector<CheckLine> lines = directory.check();
    const CheckLine line = lineOf(lines, "drop file");
    EXPECT_EQ(line.verdict, c.verdict);
    EXPECT_NE(line.text.find(c.says), std::string::npos) << line.text;
    EXPECT_EQ(checkExitStatus(lines), c.verdict == Verdict::ok ? 0 : 1) << checkReportText(lines);
  }
}

TEST(DoorCheckTest, OperatorsScreenIsNamedOnlyWhereTheVisitWritesIt) {
  // The record's display flag asks for the operator's copy; a caller on the
  // door's own terminal has no operator's screen beside him.
  const struct {
    const char* setUp;
    std::string displayFlag;
    bool ownTerminal;
    bool screenNamed;
    const char* mode;
  } cases[] = {
      {"flag on, serial line", "-1", false, true,
       "mode: remote, the caller on \"COM2\" at \" 2400\""},
      {"flag off, serial line", " 0", false, false,
       "mode: remote, the caller on \"COM2\" at \" 2400\""},
      {"flag on, the door's own terminal", "-1", true, false,
       "mode: remote, the caller gets the visit on the door's own terminal, no operator's screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setUp);
    DoorDirectory directory;
    directory.fake.files.contents["CALLER.DAT"].replace(0, 2, c.displayFlag);
    if (c.ownTerminal) directory.fake.link.ownTerminalPort = "COM2";
    const std::vector<CheckLine> lines = directory.check();
    const std::string dropFile = lineOf(lines, "drop file").text;
    EXPECT_EQ(dropFile.find("the operator's screen shows the visit") != std::string::npos,
              c.screenNamed)
        << dropFile;
    EXPECT_EQ(lineOf(lines, "mode").text, c.mode);
    EXPECT_EQ(checkExitStatus(lines), 0);
  }
}

TEST(DoorCheckTest, TextFromTheFilesReachesTheReportByItsGlyphsOnly) {
  // A garbled KVRN.CFG must not move the operator's cursor or change colours.
  DoorDirectory directory;
  directory.fake.files.contents["KVRN.CFG"] = "CALLER.DAT\r\nCOM2\r\nBBS\x1b[2J\x9b\r\n5\r\n30\r\n";
  const std::string report = checkReportText(directory.check());
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
  EXPECT_NE(report.find("BBS←[2J¢"), std::string::npos) << report;
}

// However the check fails on the way, at its first item or its last, it
// ends with one report line and the status for something wrong, having
// printed nothing.
TEST(CheckReportTest, AFailureOnTheWayEndsWithOneReportLineAndStatusOne) {
  const struct {
    const char* fact;
    std::function<void()> failure;
    std::string report;
  } cases[] = {
      {"current directory", [] { throw std::runtime_error("no working\ndirectory"); },
       "Error 5: Illegal function call (no working directory)"},
      {"variable", [] { throw RuntimeError(kDeviceUnavailable, "/dev/ttyS1"); },
       "Error 68: Device unavailable (/dev/ttyS1)"},
      {"can create", [] { throw std::bad_alloc(); }, "Error 7: Out of memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fact);
    DoorDirectory directory;
    directory.facts.failingFact = c.fact;
    directory.facts.failure = c.failure;
    std::string printed;
    std::vector<std::string> reported;
    const int status = runTrapped(
        [&] {
          return printCheck(vorbeckProfile(), directory.arguments,
                            {directory.fake.files, directory.fake.link, directory.facts},
                            [&](const std::string& text) {
                              printed += text;
                              return true;
                            });
        },
        [&](const std::string& line) { reported.push_back(line); }, kCheckFailedStatus);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(reported, std::vector<std::string>{c.report});
    EXPECT_EQ(printed, "");
  }
}

TEST(CheckReportTest, TheReportIsPrintedOnceOrTheCheckFails) {
  DoorDirectory directory;
  const CheckDevices devices{directory.fake.files, directory.fake.link, directory.facts};
  std::string printed;
  EXPECT_EQ(printCheck(vorbeckProfile(), directory.arguments, devices,
                       [&](const std::string& text) {
                         printed += text;
                         return true;
                       }),
            0);
  EXPECT_EQ(printed, checkReportText(directory.check()));
  EXPECT_EQ(printCheck(vorbeckProfile(), directory.arguments, devices,
                       [](const std::string&) { return false; }),
            1)
      << "a report that could not be written";
}

TEST(CheckReportTest, VerdictColumnFirstAndExitStatusOneForAnyLineNotOk) {
  const std::vector<CheckLine> lines = {
      {Verdict::ok, "a"}, {Verdict::missing, "b"}, {Verdict::wrong, "c"}};
  EXPECT_EQ(checkReportText(lines), "ok       a\nmissing  b\nwrong    c\n");
  EXPECT_EQ(checkExitStatus(lines), 1);
  EXPECT_EQ(checkExitStatus({{Verdict::ok, "a"}}), 0);
  EXPECT_TRUE(checkAsked({"/C", "--check"}));
  EXPECT_FALSE(checkAsked({"/C", "--checkup"}));
}

}  // namespace
}  // namespace door
