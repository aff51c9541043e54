#include "startup/program_info.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fakes/text_lines.h"
#include "startup/door_options.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::linesOf;

// Whether a line of the help's table describes the option or file NAME:
// its first column ("  --help, -h, -?    print ...") names it, alone or
// with its other names, a value maybe after it ("--log PATH").
bool namedInOptionColumn(const std::string& line, const std::string& name) {
  if (!line.starts_with("  ") || line.starts_with("   ")) return false;
  const std::string column = line.substr(2, line.find("  ", 2) - 2);
  std::istringstream names(column);
  for (std::string entry; std::getline(names, entry, ',');) {
    if (entry.starts_with(' ')) entry.erase(0, 1);
    if (entry.substr(0, entry.find(' ')) == name) return true;
  }
  return false;
}

// The help must stay on one screen with the shell's prompt under it, and
// every option the parser takes needs its line there.
TEST(ProgramInfoTest, HelpFitsOneScreenAndNamesEveryOptionAndFile) {
  for (const VariantProfile* profile : {&vorbeckProfile(), &quandrelProfile()}) {
    const std::string help = helpText(*profile);
    ASSERT_TRUE(help.ends_with("\n"));
    const std::vector<std::string> lines = linesOf(help);
    EXPECT_LE(lines.size(), 23u) << profile->program;
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_TRUE(help.starts_with("Usage: " + profile->program + " ")) << help;

    std::vector<std::string> wanted = {"/C", "KVRN.CFG", "MAIN.MNU", "HELP.INF",
                                       "files.lst", "KVRN3.BAT", "PENDQ.DAT", "UNSENT.LOG"};
    for (std::string_view option : knownOptionNames()) wanted.emplace_back(option);
    for (const std::string& name : wanted) {
      bool described = false;
      for (const std::string& line : lines) {
        described = described || namedInOptionColumn(line, name);
      }
      EXPECT_TRUE(described) << name << " has no line of its own in\n" << help;
    }
    for (const char* dropFile : {"DOOR32.SYS", "DOOR.SYS", "DORINFOn.DEF", "128-byte record"}) {
      EXPECT_NE(help.find(dropFile), std::string::npos) << dropFile << " is not named in\n" << help;
    }
  }
}

TEST(ProgramInfoTest, OnlyWellFormedHelpOrVersionTakesThePlaceOfAVisit) {
  const VariantProfile& profile = quandrelProfile();
  const std::string help = helpText(profile);
  const std::string version = versionText(profile);
  const struct {
    std::vector<std::string> arguments;
    std::string printed;  // empty: a visit
  } cases[] = {
      {{"--help"}, help},
      {{"--version"}, version},
      {{"--version", "/C", "--help"}, help},
      {{"--drop-file", "DOOR.SYS", "--version"}, version},
      {{"--check", "--help"}, help},
      {{}, ""},
      {{"/C=2400", "--log", "door.log"}, ""},
      {{"--drop-file", "--help"}, ""},  // the option lacks its path
      {{"--help", "--frob"}, ""},       // the visit reports the unknown option
      {{"--help=yes"}, ""},
      {{"-h"}, help},
      {{"-?"}, help},
      {{"-V"}, version},
      {{"/C", "-V", "--log", "door.log"}, version},
      {{"-v"}, ""},  // words of the command tail
      {{"-H"}, ""},
      {{"-h=1"}, ""},
      {{"/C=-h"}, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    EXPECT_EQ(informationAsked(profile, c.arguments).value_or(""), c.printed) << shown;
  }
  EXPECT_TRUE(version.starts_with("KVRN1 (Quandrel) ")) << version;
  EXPECT_EQ(linesOf(version).size(), 1u) << version;
}

}  // namespace
}  // namespace door
