// The real programs started in a door directory whose set-up files are
// missing or broken, or with options the door does not know: each ends at
// once with status 0 and one report line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "fakes/scratch_directory.h"

namespace door {
namespace {

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs a program in the directory with no terminal: its console then writes
// plain lines.
ProgramRun runIn(const std::string& directory, const std::string& program,
                 const std::string& arguments) {
  const std::string command = "cd '" + directory + "' && '" KVRN_BUILD_DIR "/" + program + "' " +
                              arguments + " </dev/null 2>&1";
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int wait = ::pclose(pipe);
  if (WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
  return run;
}

struct BrokenDirectory {
  std::string name;
  std::map<std::string, std::string> files;
  std::string subdirectory;  // made in place of a file, when not empty
  std::string report;
  std::string arguments;  // the program's arguments, as shell words
};

TEST(StartupFailureTest, EachBrokenDirectoryEndsWithOneReportLine) {
  const BrokenDirectory cases[] = {
      {"no KVRN.CFG", {}, "", "Error 53: File not found (KVRN.CFG)", ""},
      {"KVRN.CFG a directory", {}, "KVRN.CFG", "Error 75: Path/File access error (KVRN.CFG)", ""},
      {"four items",
       {{"kvrn.cfg", "CALLER.DAT,COM0,Den,5\r\n"}},
       "",
       "Error 62: Input past end of file (KVRN.CFG)",
       ""},
      {"no MAIN.MNU",
       {{"KVRN.CFG", "CALLER.DAT,COM0,Den,5,30\r\n"}},
       "",
       "Error 53: File not found (MAIN.MNU)",
       ""},
      {"a DOOR32.SYS too short for the caller's fields",
       {{"KVRN.CFG", "/dev/null,COM0,Den,5,30\r\n"},
        {"MAIN.MNU", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"},
        {"door32.sys", "2\r\n0\r\n38400\r\n"}},
       "",
       "Error 62: Input past end of file (DOOR32.SYS)",
       "--drop-file DOOR32.SYS"},
      {"an unknown option",
       {{"KVRN.CFG", "CALLER.DAT,COM0,Den,5,30\r\n"},
        {"MAIN.MNU", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"}},
       "",
       "Unknown option --dropfile (--help lists the options)",
       "/C --dropfile=CALLER.DAT"},
      {"an option without its path",
       {{"KVRN.CFG", "CALLER.DAT,COM0,Den,5,30\r\n"},
        {"MAIN.MNU", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"}},
       "",
       "Option --drop-file needs a path",
       "--drop-file"},
  };
  for (const BrokenDirectory& c : cases) {
    const fakes::ScratchDirectory scratch("kvrn-startup");
    const std::string directory = scratch.string();
    for (const auto& [file, bytes] : c.files) {
      std::ofstream(directory + "/" + file, std::ios::binary) << bytes;
    }
    if (!c.subdirectory.empty()) ::mkdir((directory + "/" + c.subdirectory).c_str(), 0755);

    for (const char* program : {"KVRN1", "KVRN2"}) {
      const ProgramRun run = runIn(directory, program, c.arguments);
      EXPECT_EQ(run.status, 0) << c.name << ", " << program;
      EXPECT_EQ(run.output, c.report + "\n") << c.name << ", " << program;
    }
  }
}

}  // namespace
}  // namespace door
