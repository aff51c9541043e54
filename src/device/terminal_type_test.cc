#include "device/terminal_type.h"

#include <gtest/gtest.h>

namespace door {
namespace {

TEST(TerminalTypeTest, ScreensOnlyForKnownAnsiTerminals) {
  struct Case {
    const char* type;
    bool screen;
  };
  const Case cases[] = {
      {"xterm", true},
      {"xterm-256color", true},
      {"XTERM-256COLOR", true},
      {"screen.xterm-256color", true},
      {"tmux-256color", true},
      {"linux", true},
      {"rxvt-unicode-256color", true},
      {"Eterm", true},
      {"st-256color", true},
      {"vt100", true},
      {"vt220", true},
      {"vt320-w", true},
      {nullptr, false},
      {"", false},
      {"dumb", false},
      {"unknown", false},
      {"vt52", false},
      {"vt1", false},
      {"xtermish", false},
      {"stuff", false},
      {"emacs", false},
      {"network", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawsScreens(c.type), c.screen) << (c.type ? c.type : "(unset)");
  }
}

}  // namespace
}  // namespace door
