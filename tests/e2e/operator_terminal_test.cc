#include <gtest/gtest.h>

#include <string>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

// A window resize draws the whole screen again at once, for the new size,
// while the door waits for the caller: nothing else has to happen first.
TEST(OperatorTerminalTest, ResizeRedrawsTheScreenAtOnce) {
  VisitFiles files;
  DoorSession door(visitSetup("KVRN2", files));
  ASSERT_TRUE(waitForScreen(door, "Vorbeck")) << operatorScreen(door).text();
  door.settle();
  const std::size_t before = door.consoleBytes().size();
  door.resizeOperatorTerminal(20, 80);
  // Row 20 is now the status line's, row 1 shows the text area's row 6.
  EXPECT_TRUE(door.waitForConsole([&](const std::string& bytes) {
    const std::string after = bytes.substr(before);
    return after.find("\x1b[2J") != std::string::npos &&
           after.find("\x1b[20;1H") != std::string::npos &&
           after.find("Ada Lovelace") != std::string::npos;
  })) << printable(door.consoleBytes().substr(before));
  door.pressF8();
  EXPECT_EQ(door.waitForExit(), 0);
}

// A terminal whose type the door does not know gets the operator's copy
// as plain lines, as a pipe does: no escape sequence at all, the visit
// itself unchanged.
TEST(OperatorTerminalTest, UnknownTerminalTypesGetPlainLines) {
  for (const char* type : {"dumb", "", "hp2621"}) {
    VisitFiles files;
    files.config.port = "COM0";
    SessionSetup setup = visitSetup("KVRN2", files);
    setup.environment["TERM"] = type;
    DoorSession door(setup);
    ASSERT_TRUE(door.waitForConsole([](const std::string& bytes) {
      return bytes.find("Your choice? ") != std::string::npos;
    })) << type
        << "\n"
        << printable(door.consoleBytes());
    door.pressKeys("4\r");
    EXPECT_EQ(door.waitForExit(), 0) << type;
    door.settle();
    const std::string console = door.consoleBytes();
    EXPECT_EQ(console.find('\x1b'), std::string::npos) << type << "\n" << printable(console);
    EXPECT_NE(console.find(" Local Mode\r\n"), std::string::npos) << type;
    EXPECT_NE(console.find("  1) HelpText\r\n"), std::string::npos) << type;
    EXPECT_TRUE(door.terminalGivenBack()) << type;
  }
}

// A port the caller cannot be on sends the door to local mode as before,
// and the operator is told why, as the local-mode notice is shown; the
// caller's line is not touched.
TEST(OperatorTerminalTest, UnusablePortIsNamedOnTheOperatorsScreen) {
  const struct {
    const char* device;
    const char* shown;
  } cases[] = {
      {"/dev/ttyKVRN9", " Local Mode: COM2 (/dev/ttyKVRN9) does not exist"},
      {"/dev/null", " Local Mode: COM2 (/dev/null) is not a terminal"},
  };
  for (const auto& c : cases) {
    VisitFiles files;
    SessionSetup setup = visitSetup("KVRN2", files);
    setup.environment["KVRN_COM2"] = c.device;
    DoorSession door(setup);
    // Shown while the door stands still for it; the main screen follows.
    ASSERT_TRUE(door.waitForConsole([&](const std::string& bytes) {
      return bytes.find(std::string(c.shown) + "\r\n") != std::string::npos;
    })) << printable(door.consoleBytes());
    ASSERT_TRUE(waitForScreen(door, "Your choice?")) << operatorScreen(door).text();
    door.pressKeys("4\r");
    EXPECT_EQ(door.waitForExit(), 0);
    door.settle();
    EXPECT_EQ(printable(door.callerBytes()), "");
  }
}

}  // namespace
}  // namespace door::e2e
