// The real programs started unattended: in a door directory whose set-up
// files are missing or broken, with options the door does not know, or
// with too little of the system to start at all, each ends at once with
// status 0 and one report line; a local visit without a keyboard ends as
// an idle one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "e2e/visit.h"
#include "fakes/scratch_directory.h"
#include "platform/file_descriptor.h"

namespace door {
namespace {

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs a program in the directory with no terminal: its console then writes
// plain lines. The shell runs `before` first; input is the program's
// standard input redirection.
ProgramRun runIn(const std::string& directory, const std::string& program,
                 const std::string& arguments, const std::string& before = "",
                 const std::string& input = "</dev/null") {
  const std::string command = "cd '" + directory + "' && " + before + " '" KVRN_BUILD_DIR "/" +
                              program + "' " + arguments + " " + input + " 2>&1";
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

// The sanitizers test memory with a pipe of their own, so a sanitized
// program cannot run out of descriptors and stay silent.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// With no descriptor to spare the program's devices cannot be made. The
// visit log --log names still has the failure, written once the devices'
// descriptors are given back.
TEST(StartupFailureTest, NoRoomForTheDevicesEndsWithOneReportLine) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  const fakes::ScratchDirectory scratch("kvrn-startup");
  const std::string directory = scratch.string();
  for (const char* program : {"KVRN1", "KVRN2"}) {
    // Descriptors 3 to 5 closed, whatever the test's runner left open, and
    // the limit set after the shell's own redirections, which need room:
    // the program's loader has descriptor 3, and nothing is left for more.
    const ProgramRun run = runIn(directory, program, "--log visits.log",
                                 "(exec 3<&- 4<&- 5<&- && ulimit -n 4 && exec", ") </dev/null");
    EXPECT_EQ(run.status, 0) << program;
    EXPECT_TRUE(run.output.starts_with("Error ")) << program << ": " << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_TRUE(run.output.ends_with("\n")) << run.output;
  }
  std::ifstream in(directory + "/visits.log", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  EXPECT_NE(log.find("KVRN2["), std::string::npos) << log;
  EXPECT_NE(log.find("]: end start-up failed: Error "), std::string::npos) << log;
}

// The same on the operator's own terminal: with room for no pipe the
// devices cannot be made; with room for the devices but none for a file
// the visit's trap takes the failure. Either way the program ends with
// status 0, one report line written as the terminal wants it, nothing sent
// to the caller, and the terminal's settings as they were.
TEST(StartupFailureTest, NoRoomForTheDevicesGivesTheTerminalBack) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  const struct {
    int descriptors;
    const char* report;
  } cases[] = {
      {4, "Error 5: Illegal function call (no wake pipe)"},
      {5, "Error 75: Path/File access error (KVRN.CFG)"},
  };
  const e2e::VisitFiles files;
  for (const auto& c : cases) {
    e2e::SessionSetup setup = e2e::visitSetup("KVRN2", files);
    setup.arguments = {
        "-c", "ulimit -n " + std::to_string(c.descriptors) + " && exec '" + setup.program + "'"};
    setup.program = "/bin/sh";
    e2e::DoorSession door(setup);
    ASSERT_EQ(door.waitForExit(), 0) << c.descriptors;
    door.settle();
    const std::string shown = e2e::operatorScreen(door).text();
    EXPECT_NE(shown.find(c.report), std::string::npos) << c.descriptors << ": " << shown;
    const std::string bytes = door.consoleBytes();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1) << e2e::printable(bytes);
    EXPECT_TRUE(bytes.ends_with("\r\n")) << e2e::printable(bytes);
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos) << e2e::printable(bytes);
    EXPECT_EQ(door.callerBytes(), "") << c.descriptors;
    EXPECT_TRUE(door.terminalGivenBack()) << c.descriptors;
  }
}

// Nobody can ever answer a local visit whose standard input is no terminal,
// ended or held open: it ends as an idle visit does, long before the
// caller's minute is over.
TEST(StartupFailureTest, LocalVisitWithoutAKeyboardEndsAsAnIdleOne) {
  const fakes::ScratchDirectory scratch("kvrn-startup");
  const std::string directory = scratch.string();
  // No drop file: a local visit, on a line that is not there.
  std::ofstream(directory + "/KVRN.CFG", std::ios::binary)
      << "CALLER.DAT,/nonexistent/line,Den,5,1\r\n";
  std::ofstream(directory + "/MAIN.MNU", std::ios::binary)
      << "1\r\n2\r\n3\r\n4\r\nChoice? \r\n6\r\n7\r\n";
  // A pipe the test holds open, as a BBS may leave one: its read end alone
  // reaches the door.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const FileDescriptor heldOpen(ends[1]);
  const FileDescriptor pipeInput(ends[0]);
  ASSERT_EQ(::fcntl(heldOpen.get(), F_SETFD, FD_CLOEXEC), 0);
  const std::string pipeEnd = std::to_string(pipeInput.get());
  const struct {
    const char* name;
    const char* program;
    std::string before;
    std::string input;
  } inputs[] = {
      {"/dev/null", "KVRN2", "", "</dev/null"},
      {"a closed pipe", "KVRN1", ": |", ""},
      {"no standard input", "KVRN2", "", "<&-"},
      {"a pipe held open", "KVRN2", "", "<&" + pipeEnd + " " + pipeEnd + "<&-"},
  };
  for (const auto& input : inputs) {
    // Without the end noticed the door would wait out its minute.
    const ProgramRun run =
        runIn(directory, input.program, "", input.before + " timeout 30", input.input);
    EXPECT_EQ(run.status, 0) << input.name;
    EXPECT_NE(run.output.find("NO INPUT IN 5 MINUTES! YOU'RE LOGGED OFF!\n"), std::string::npos)
        << input.name << ": " << run.output;
    EXPECT_TRUE(run.output.ends_with(" Returning you to the Den\n"))
        << input.name << ": " << run.output;
  }
}

}  // namespace
}  // namespace door
