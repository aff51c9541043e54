// --help and --version (-h, -? and -V): printed on standard output, exit 0,
// and no visit: the terminal is left alone and nothing in the directory is
// read or made.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/visit.h"
#include "startup/program_info.h"

namespace door::e2e {
namespace {

std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(InformationTest, HelpAndVersionPrintAndStartNoVisitInAnEmptyDirectory) {
  const struct {
    const char* program;
    const char* option;
    bool help;
  } cases[] = {
      {"KVRN2", "--help", true},
      {"KVRN1", "--help", true},
      {"KVRN2", "--version", false},
      {"KVRN1", "--version", false},
      {"KVRN2", "-h", true},
      {"KVRN1", "-?", true},
      {"KVRN2", "-V", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.option);
    SessionSetup setup;
    setup.program = programPath(c.program);
    setup.arguments = {c.option};
    DoorSession door(setup);
    ASSERT_EQ(door.waitForExit(), 0);
    door.settle();
    const VariantProfile& profile = profileOf(c.program);
    EXPECT_EQ(withoutCarriageReturns(door.consoleBytes()),
              c.help ? helpText(profile) : versionText(profile));
    EXPECT_EQ(door.callerBytes(), "");
    EXPECT_TRUE(door.terminalGivenBack());
  }
}

TEST(InformationTest, HelpThatCannotBeWrittenFailsTheProgram) {
  const std::string directory = std::filesystem::temp_directory_path().string();
  for (const char* option : {"--help", "--version", "-V"}) {
    const std::string command =
        "cd '" + directory + "' && '" + programPath("KVRN2") + "' " + option + " >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << option;
    EXPECT_EQ(WEXITSTATUS(status), 1) << option;
  }
}

}  // namespace
}  // namespace door::e2e
