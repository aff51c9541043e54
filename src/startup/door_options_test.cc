#include "startup/door_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "program/start_door.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;

TEST(DoorOptionsTest, OptionsAreTakenOutOfTheCommandTail) {
  const struct {
    std::vector<std::string> arguments;
    std::string dropFile;  // empty: none given
    std::string logPath;
    std::string tail;
  } cases[] = {
      {{}, "", "", ""},
      {{"/C=2400"}, "", "", "/C=2400"},
      {{"/c", "x  y", ""}, "", "", "/c x  y "},
      {{"--drop-file", "/sbbs/node1/DOOR32.SYS", "/C"}, "/sbbs/node1/DOOR32.SYS", "", "/C"},
      {{"/C=9600", "--drop-file=/sbbs/ctrl/DOOR.SYS"}, "/sbbs/ctrl/DOOR.SYS", "", "/C=9600"},
      {{"--drop-file=a=b", "--log", "/var/log/kvrn.log"}, "a=b", "/var/log/kvrn.log", ""},
      {{"--log=door.log", "/X", "--utf8", "/Y"}, "", "door.log", "/X /Y"},
      {{"--drop-file", "ONE", "--drop-file", "TWO"}, "TWO", "", ""},
  };
  for (const auto& c : cases) {
    const DoorOptions options = parseDoorOptions(c.arguments);
    EXPECT_EQ(options.dropFile.value_or(""), c.dropFile) << c.tail;
    EXPECT_EQ(options.logPath.value_or(""), c.logPath) << c.tail;
    EXPECT_EQ(options.commandTail, c.tail);
  }
}

TEST(DoorOptionsTest, FlagsAreSetOnlyWhenGiven) {
  const DoorOptions none = parseDoorOptions({"/C"});
  EXPECT_FALSE(none.utf8 || none.help || none.version);
  EXPECT_FALSE(none.dropFile || none.logPath);

  const DoorOptions all = parseDoorOptions({"--check", "--utf8", "--version", "--help"});
  EXPECT_TRUE(all.utf8 && all.help && all.version);
  EXPECT_EQ(all.commandTail, "");
}

// -h, -? and -V are whole arguments; anything else beginning with one dash
// stays a word of the command tail, as it always was.
TEST(DoorOptionsTest, ShortHelpAndVersionAreWholeArguments) {
  const struct {
    std::vector<std::string> arguments;
    bool help;
    bool version;
    std::string tail;
  } cases[] = {
      {{"-h"}, true, false, ""},
      {{"/C", "-?"}, true, false, "/C"},
      {{"-V", "/C=2400"}, false, true, "/C=2400"},
      {{"--drop-file", "-h"}, false, false, ""},  // the path of the drop file
      {{"-v", "-H", "-help", "-h=1", "-Vh"}, false, false, "-v -H -help -h=1 -Vh"},
  };
  for (const auto& c : cases) {
    const DoorOptions options = parseDoorOptions(c.arguments);
    EXPECT_EQ(options.help, c.help) << c.arguments.front();
    EXPECT_EQ(options.version, c.version) << c.arguments.front();
    EXPECT_EQ(options.commandTail, c.tail);
  }
}

TEST(DoorOptionsTest, UnknownOrIncompleteOptionsAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    std::string report;
  } cases[] = {
      {{"--frob"}, "Unknown option --frob (--help lists the options)"},
      {{"/C", "--UTF8"}, "Unknown option --UTF8 (--help lists the options)"},
      {{"--"}, "Unknown option -- (--help lists the options)"},
      {{"--drop=DOOR.SYS"}, "Unknown option --drop (--help lists the options)"},
      {{"--" + std::string(60, 'x')},
       "Unknown option --" + std::string(38, 'x') + "... (--help lists the options)"},
      {{"--drop-file"}, "Option --drop-file needs a path"},
      {{"--drop-file="}, "Option --drop-file needs a path"},
      {{"--drop-file", "--utf8"}, "Option --drop-file needs a path"},
      {{"--log"}, "Option --log needs a path"},
      {{"--utf8=yes"}, "Option --utf8 takes no value"},
      {{"--help="}, "Option --help takes no value"},
  };
  for (const auto& c : cases) {
    try {
      parseDoorOptions(c.arguments);
      ADD_FAILURE() << "accepted " << c.arguments.front();
    } catch (const OptionError& error) {
      EXPECT_EQ(std::string(error.what()), c.report);
    }
  }
}

const std::string kMenu = "1\r\n2\r\n3\r\n4\r\nChoice?\r\nFile?\r\nDisk?\r\n";

// The error reaches the system log with the door directory, and the visit
// log when the arguments name one, wherever --log stands among them.
TEST(DoorOptionsTest, AnOptionErrorEndsTheDoorBeforeAnythingIsRead) {
  const std::string error = "Unknown option --drop-fil (--help lists the options)";
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> logged;
  } cases[] = {
      {{"/C", "--drop-fil", "x"}, {}},
      {{"/C", "--drop-fil", "x", "--log", "/var/log/kvrn.log"},
       {"2026-12-23 10:00:00 KVRN2[4711]: end start-up ended: " + error}},
      {{"--log=/var/log/kvrn.log", "--drop-fil"},
       {"2026-12-23 10:00:00 KVRN2[4711]: end start-up ended: " + error}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    FakePlatform fake;
    fake.env.args = c.args;
    fake.files.contents["KVRN.CFG"] = "CALLER.DAT,COM1,Den,5,30";
    fake.files.contents["MAIN.MNU"] = kMenu;

    EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0);
    EXPECT_EQ(fake.console.transcript, error + "\n");
    EXPECT_EQ(fake.systemLog.texts(),
              std::vector<std::string>{"start-up ended: " + error + "; door directory /srv/door"});
    EXPECT_EQ(fake.log.lines, c.logged);
    EXPECT_TRUE(fake.link.openedWith.empty());
    EXPECT_FALSE(fake.files.exists("CALLER.DAT"));
  }
}

TEST(DoorOptionsTest, LogPathAmongFindsTheLogBesideAnyOptionError) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> path;
  } cases[] = {
      {{}, std::nullopt},
      {{"--log", "a.log", "--bad"}, "a.log"},
      {{"--bad", "--log=b.log"}, "b.log"},
      {{"--log", "--utf8"}, std::nullopt},
      {{"--log="}, std::nullopt},
      {{"--log", "a.log", "--log", "c.log"}, "c.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(logPathAmong(c.args), c.path);
}

TEST(DoorOptionsTest, TheDropFileOptionTakesThePlaceOfTheConfiguredOne) {
  FakePlatform fake;
  // A path holding /C must not lock the rate.
  fake.env.args = {"--drop-file", "/sbbs/ctrl/node1/CALLER.DAT"};
  fake.files.contents["KVRN.CFG"] = "CONFIGURED.DAT,COM1,Den,5,30";
  fake.files.contents["MAIN.MNU"] = kMenu;
  fake.files.contents["/sbbs/ctrl/node1/CALLER.DAT"] = std::string(18, ' ') + " 2400";

  EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0);
  EXPECT_EQ(fake.link.openedWith, (std::vector<LineSettings>{{"COM1", 2400}}));
  EXPECT_FALSE(fake.files.exists("CONFIGURED.DAT"));
}

}  // namespace
}  // namespace door
